'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage } = require('./support/page');
const { message, newPointer } = require('./support/updates');

const page = loadPage({ scripts: ['js/binary.js', 'js/color.js', 'js/update/pointer.js'] });
const BinaryReader = page.run('BinaryReader');
const { parseNewPointerUpdate } = page.context;
const ctx = page.pointerCanvas.getContext('2d');

const BLACK = [0, 0, 0, 255];
const WHITE = [255, 255, 255, 255];
const CLEAR = [0, 0, 0, 0];

function render(fields) {
  return parseNewPointerUpdate(new BinaryReader(message(newPointer(fields)))).getImageData(ctx);
}

function pixel(image, x, y) {
  return Array.from(image.data.slice((y * 32 + x) * 4, (y * 32 + x) * 4 + 4));
}

// Sets bit x (most significant first) of a row of 1-bit masks.
function setBit(mask, row, x) {
  mask[row * 4 + (x >> 3)] |= 0x80 >> (x & 7);
}

test('parses the new pointer fields in wire order', () => {
  const xor = new Array(128).fill(1);
  const and = new Array(128).fill(2);
  const p = parseNewPointerUpdate(new BinaryReader(message(newPointer({ xorBpp: 1, cacheIndex: 3, x: 4, y: 5, and, xor }))));
  assert.deepEqual([p.xorBpp, p.cacheIndex, p.x, p.y, p.width, p.height, p.lengthAndMask, p.lengthXorMask], [1, 3, 4, 5, 32, 32, 128, 128]);
  assert.equal(p.xorMaskData[0], 1);
  assert.equal(p.andMaskData[0], 2);
});

test('monochrome pointers take rows top-down and combine AND and XOR bits', () => {
  const and = new Array(128).fill(0);
  const xor = new Array(128).fill(0);
  // row 0: x0 AND+XOR, x1 AND, x2 XOR, x3 neither; row 1: x0 AND+XOR
  setBit(and, 0, 0); setBit(xor, 0, 0);
  setBit(and, 0, 1);
  setBit(xor, 0, 2);
  setBit(and, 1, 0); setBit(xor, 1, 0);
  const image = render({ xorBpp: 1, and, xor });
  assert.deepEqual(pixel(image, 0, 0), WHITE, 'inverted where x + y is even');
  assert.deepEqual(pixel(image, 1, 0), CLEAR);
  assert.deepEqual(pixel(image, 2, 0), WHITE);
  assert.deepEqual(pixel(image, 3, 0), BLACK);
  assert.deepEqual(pixel(image, 0, 1), BLACK, 'inverted where x + y is odd');
  assert.deepEqual(pixel(image, 31, 31), BLACK);
});

test('monochrome pointers need masks of exactly 128 bytes', () => {
  for (const [and, xor] of [[127, 128], [128, 127], [128, 256], [0, 128], [128, 0]]) {
    assert.equal(render({ xorBpp: 1, and: new Array(and).fill(0), xor: new Array(xor).fill(0) }), null, `${and}/${xor}`);
  }
});

test('only 32 x 32 pointers are rendered', () => {
  page.console.lines.length = 0;
  assert.equal(render({ xorBpp: 32, width: 48, height: 48, xor: new Array(48 * 48 * 4).fill(0) }), null);
  assert.deepEqual(page.console.lines[0].args, ['unsupported pointer size:', 48, 48]);
});

// A 32-bit XOR mask with given BGRA pixels at (data row, x); rows are bottom-up.
function colorMask(bytesPerPixel, pixels) {
  const xor = new Array(32 * 32 * bytesPerPixel).fill(0);
  for (const [row, x, values] of pixels) xor.splice((row * 32 + x) * bytesPerPixel, values.length, ...values);
  return xor;
}

test('32-bit pointers are bottom-up BGRA, and AND bits turn black clear and white inverted', () => {
  const xor = colorMask(4, [
    [31, 0, [1, 2, 3, 255]],
    [31, 1, [0, 0, 0, 255]],
    [31, 2, [255, 255, 255, 255]],
    [30, 2, [255, 255, 255, 255]],
    [31, 3, [9, 8, 7, 255]],
    [31, 4, [0, 0, 0, 255]],
    [31, 5, [0, 0, 0, 128]],
  ]);
  const and = new Array(128).fill(0);
  for (const [row, x] of [[31, 0], [31, 1], [31, 2], [30, 2], [31, 3], [31, 5]]) setBit(and, row, x);
  const image = render({ xorBpp: 32, and, xor });
  assert.deepEqual(pixel(image, 0, 0), [3, 2, 1, 255], 'a colour under the AND bit is kept');
  assert.deepEqual(pixel(image, 1, 0), CLEAR);
  assert.deepEqual(pixel(image, 2, 0), WHITE, 'inverted, x + y even');
  assert.deepEqual(pixel(image, 2, 1), BLACK, 'inverted, x + y odd');
  assert.deepEqual(pixel(image, 3, 0), [7, 8, 9, 255]);
  assert.deepEqual(pixel(image, 4, 0), BLACK, 'black without the AND bit stays');
  assert.deepEqual(pixel(image, 5, 0), [0, 0, 0, 128], 'only opaque black turns clear');
  assert.deepEqual(pixel(image, 0, 31), CLEAR, 'the first data row is the bottom row');
});

test('32-bit pointers without an AND mask use the XOR pixels unchanged', () => {
  const image = render({ xorBpp: 32, xor: colorMask(4, [[31, 0, [0, 0, 0, 255]], [0, 0, [255, 255, 255, 255]]]) });
  assert.deepEqual(pixel(image, 0, 0), BLACK);
  assert.deepEqual(pixel(image, 0, 31), WHITE);
});

test('colour pointers with short masks are dropped', () => {
  assert.equal(render({ xorBpp: 32, xor: new Array(4095).fill(0) }), null);
  assert.equal(render({ xorBpp: 32, xor: new Array(4096).fill(0), and: new Array(127).fill(0) }), null);
});

test('24- and 16-bit pointers read their own pixel size', () => {
  const image24 = render({ xorBpp: 24, xor: colorMask(3, [[31, 0, [1, 2, 3]], [31, 31, [4, 5, 6]]]) });
  assert.deepEqual(pixel(image24, 0, 0), [3, 2, 1, 255]);
  assert.deepEqual(pixel(image24, 31, 0), [6, 5, 4, 255]);
  const and = new Array(128).fill(0);
  setBit(and, 31, 1);
  const image16 = render({ xorBpp: 16, and, xor: colorMask(2, [[31, 0, [0x00, 0xF8]], [31, 1, [0x00, 0x00]]]) });
  assert.deepEqual(pixel(image16, 0, 0), [255, 0, 0, 255]);
  assert.deepEqual(pixel(image16, 1, 0), CLEAR);
});

test('8-bit pointers, which need a palette, are dropped', () => {
  assert.equal(render({ xorBpp: 8, xor: new Array(1024).fill(0) }), null);
});
