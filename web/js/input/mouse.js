// Mouse and wheel events as fast-path pointer events: header 0x20, flags, x, y.

const PTRFLAGS_HWHEEL = 0x0400;
const PTRFLAGS_WHEEL = 0x0200;
const PTRFLAGS_WHEEL_NEGATIVE = 0x0100;
const PTRFLAGS_MOVE = 0x0800;
const PTRFLAGS_DOWN = 0x8000;
const PTRFLAGS_BUTTON1 = 0x1000;
const PTRFLAGS_BUTTON2 = 0x2000;
const PTRFLAGS_BUTTON3 = 0x4000;
const WheelRotationMask = 0x01FF;

// Button numbers as mouseButtonMap gives them, to their pointer flag.
const BUTTON_FLAGS = { 1: PTRFLAGS_BUTTON1, 2: PTRFLAGS_BUTTON2, 3: PTRFLAGS_BUTTON3 };

class MouseEventBase {
  constructor(x, y, pointerFlags) {
    this.xPos = x;
    this.yPos = y;
    this.pointerFlags = pointerFlags;
  }

  // Positions are 16-bit: a negative one wraps to the top of the range.
  serialize() {
    const buffer = new ArrayBuffer(7);
    const writer = new BinaryWriter(buffer);
    writer.uint8(inputEventHeader(FASTPATH_INPUT_EVENT_MOUSE, 0));
    writer.uint16(this.pointerFlags, true);
    writer.uint16(this.xPos & 0xFFFF, true);
    writer.uint16(this.yPos & 0xFFFF, true);
    return buffer;
  }
}

class MouseMoveEvent extends MouseEventBase {
  constructor(x, y) {
    super(x, y, PTRFLAGS_MOVE);
  }
}

class MouseDownEvent extends MouseEventBase {
  constructor(x, y, button) {
    super(x, y, PTRFLAGS_DOWN | (BUTTON_FLAGS[button] || 0));
  }
}

// A release of a button the protocol has no flag for goes as a plain move.
class MouseUpEvent extends MouseEventBase {
  constructor(x, y, button) {
    super(x, y, BUTTON_FLAGS[button] || PTRFLAGS_MOVE);
  }
}

// The rotation goes as a magnitude beside the negative flag; a step of 256 or more sets
// that flag by itself through the mask.
class MouseWheelEvent extends MouseEventBase {
  constructor(x, y, step, negative, horizontal) {
    let flags = horizontal ? PTRFLAGS_HWHEEL : PTRFLAGS_WHEEL;
    if (negative) flags |= PTRFLAGS_WHEEL_NEGATIVE;
    super(x, y, flags | (step & WheelRotationMask));
  }
}

// Browser button number to protocol button: main 1, secondary 2, others none.
function mouseButtonMap(button) {
  switch (button) {
    case 0: return 1;
    case 2: return 2;
    default: return 0;
  }
}

// The element's top-left corner in page coordinates, wherever it sits in scrolled or
// positioned containers.
function elementOffset(element) {
  const rect = element.getBoundingClientRect();
  const view = element.ownerDocument.defaultView;
  return { top: rect.top + view.scrollY, left: rect.left + view.scrollX };
}
