// Pointer updates: new pointer shapes are rendered to 32 × 32 images, which the session
// turns into CSS cursors of the screen canvas.

const POINTER_SIZE = 32;
const POINTER_AND_ROW_BYTES = POINTER_SIZE / 8;

class NewPointerUpdate {
  // The image, or null when the shape cannot be rendered and the update is dropped.
  getImageData(ctx) {
    if (this.width !== POINTER_SIZE || this.height !== POINTER_SIZE) {
      console.warn('unsupported pointer size:', this.width, this.height);
      return null;
    }
    const image = ctx.createImageData(POINTER_SIZE, POINTER_SIZE);
    const rendered = this.xorBpp === 1 ? renderMonochromePointer(this, image.data) : renderColorPointer(this, image.data);
    return rendered ? image : null;
  }
}

function parseNewPointerUpdate(reader) {
  const pointer = new NewPointerUpdate();
  pointer.xorBpp = reader.uint16(true);
  pointer.cacheIndex = reader.uint16(true);
  pointer.x = reader.uint16(true);
  pointer.y = reader.uint16(true);
  pointer.width = reader.uint16(true);
  pointer.height = reader.uint16(true);
  pointer.lengthAndMask = reader.uint16(true);
  pointer.lengthXorMask = reader.uint16(true);
  pointer.xorMaskData = pointer.lengthXorMask > 0 ? reader.blob(pointer.lengthXorMask) : null;
  pointer.andMaskData = pointer.lengthAndMask > 0 ? reader.blob(pointer.lengthAndMask) : null;
  return pointer;
}

const POINTER_BLACK = [0, 0, 0, 255];
const POINTER_WHITE = [255, 255, 255, 255];
const POINTER_TRANSPARENT = [0, 0, 0, 0];

// Stands in for "invert the screen", which CSS cursors cannot express.
function invertedPattern(x, y) {
  return (x + y) % 2 === 1 ? POINTER_BLACK : POINTER_WHITE;
}

function maskBit(mask, rowStart, x) {
  return (mask[rowStart + (x >> 3)] >> (7 - (x & 7))) & 1;
}

function putPointerPixel(output, x, y, rgba) {
  output.set(rgba, (y * POINTER_SIZE + x) * 4);
}

// 1 bit per pixel in both masks, first data row on top.
function renderMonochromePointer(pointer, output) {
  const maskBytes = POINTER_AND_ROW_BYTES * POINTER_SIZE;
  const { andMaskData: and, xorMaskData: xor } = pointer;
  if (!and || !xor || and.length !== maskBytes || xor.length !== maskBytes) return false;
  for (let y = 0; y < POINTER_SIZE; y++) {
    for (let x = 0; x < POINTER_SIZE; x++) {
      const andBit = maskBit(and, y * POINTER_AND_ROW_BYTES, x);
      const xorBit = maskBit(xor, y * POINTER_AND_ROW_BYTES, x);
      const rgba = andBit ? (xorBit ? invertedPattern(x, y) : POINTER_TRANSPARENT) : (xorBit ? POINTER_WHITE : POINTER_BLACK);
      putPointerPixel(output, x, y, rgba);
    }
  }
  return true;
}

// Depths whose XOR mask carries its colours directly; 8 bits would need a palette.
const POINTER_COLOR_DEPTHS = [16, 24, 32];

// One XOR pixel as RGBA.
function pointerColor(xor, at, xorBpp) {
  switch (xorBpp) {
    case 32: return [xor[at + 2], xor[at + 1], xor[at], xor[at + 3]];
    case 24: return [xor[at + 2], xor[at + 1], xor[at], 255];
    case 16: {
      const rgba = new Uint8ClampedArray(4);
      buf2RGBA(xor, at, rgba, 0);
      return rgba;
    }
    default: throw new RangeError('no colour pointer of ' + xorBpp + ' bits');
  }
}

function sameColor(a, b) {
  return a[0] === b[0] && a[1] === b[1] && a[2] === b[2] && a[3] === b[3];
}

// Colour shapes are bottom row first in both masks. Where the AND bit is set, black
// shows the screen through and white inverts it.
function renderColorPointer(pointer, output) {
  const { xorBpp, andMaskData: and, xorMaskData: xor } = pointer;
  if (!POINTER_COLOR_DEPTHS.includes(xorBpp)) {
    console.warn('unsupported pointer depth:', xorBpp);
    return false;
  }
  const bytesPerPixel = xorBpp / 8;
  const xorRowBytes = POINTER_SIZE * bytesPerPixel;
  if (!xor || xor.length < xorRowBytes * POINTER_SIZE) return false;
  if (and && and.length < POINTER_AND_ROW_BYTES * POINTER_SIZE) return false;
  for (let y = 0; y < POINTER_SIZE; y++) {
    const dataRow = POINTER_SIZE - 1 - y;
    for (let x = 0; x < POINTER_SIZE; x++) {
      let rgba = pointerColor(xor, dataRow * xorRowBytes + x * bytesPerPixel, xorBpp);
      if (and && maskBit(and, dataRow * POINTER_AND_ROW_BYTES, x)) {
        if (sameColor(rgba, POINTER_BLACK)) rgba = POINTER_TRANSPARENT;
        else if (sameColor(rgba, POINTER_WHITE)) rgba = invertedPattern(x, y);
      }
      putPointerPixel(output, x, y, rgba);
    }
  }
  return true;
}

function pointerCursorClass(cacheIndex) {
  return 'pointer-cache-' + cacheIndex;
}

// The data URL holds base64 only, so double quotes delimit it safely.
function pointerCursorRule(cacheIndex, dataURL, x, y) {
  return `.${pointerCursorClass(cacheIndex)} { cursor: url("${dataURL}") ${x} ${y}, auto; }`;
}
