'use strict';
// Builders for the update messages the bridge relays to the page.

function u16(value) {
  return [value & 0xFF, (value >> 8) & 0xFF];
}

function pixelBytes(pixels) {
  return pixels.flatMap(u16);
}

function message(bytes) {
  return new Uint8Array(bytes).buffer;
}

// One update: header byte (code, fragmentation 0, no compression), size, data.
function update(code, data = []) {
  return [code & 0x0F, ...u16(data.length), ...data];
}

function bitmapData({ left = 0, top = 0, width, height, flags = 0, header = null, stream }) {
  const body = header ? [...header, ...stream] : stream;
  return [
    ...u16(left), ...u16(top), ...u16(left + width - 1), ...u16(top + height - 1),
    ...u16(width), ...u16(height), ...u16(16), ...u16(flags), ...u16(body.length), ...body,
  ];
}

function bitmapUpdate(rectangles) {
  return update(0x1, [...u16(0x0001), ...u16(rectangles.length), ...rectangles.flat()]);
}

function newPointer({ xorBpp = 32, cacheIndex = 0, x = 0, y = 0, width = 32, height = 32, and = [], xor = [] }) {
  return [
    ...u16(xorBpp), ...u16(cacheIndex), ...u16(x), ...u16(y), ...u16(width), ...u16(height),
    ...u16(and.length), ...u16(xor.length), ...xor, ...and,
  ];
}

module.exports = { u16, pixelBytes, message, update, bitmapData, bitmapUpdate, newPointer };
