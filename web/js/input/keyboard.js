// Keyboard events as fast-path scan code events: a header byte and the scan code.

const FASTPATH_INPUT_KBDFLAGS_RELEASE = 0x01;

class KeyboardEventBase {
  constructor(code, flags) {
    // Own properties only, so names such as "toString" are not keys.
    this.keyCode = Object.hasOwn(KeyMap, code) ? KeyMap[code] : undefined;
    this.flags = flags;
  }

  serialize() {
    const buffer = new ArrayBuffer(2);
    const writer = new BinaryWriter(buffer);
    writer.uint8(inputEventHeader(FASTPATH_INPUT_EVENT_SCANCODE, this.flags));
    writer.uint8(this.keyCode);
    return buffer;
  }
}

class KeyboardEventKeyDown extends KeyboardEventBase {
  constructor(code) {
    super(code, 0);
  }
}

class KeyboardEventKeyUp extends KeyboardEventBase {
  constructor(code) {
    super(code, FASTPATH_INPUT_KBDFLAGS_RELEASE);
  }
}
