'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage } = require('./support/page');

const page = loadPage({ scripts: ['js/binary.js'] });
const BinaryReader = page.run('BinaryReader');
const BinaryWriter = page.run('BinaryWriter');

function bufferOf(bytes) {
  return new Uint8Array(bytes).buffer;
}

test('reader reads integers in either byte order and advances', () => {
  const reader = new BinaryReader(bufferOf([0x01, 0x34, 0x12, 0x12, 0x34, 0x78, 0x56, 0x34, 0x12, 0x12, 0x34, 0x56, 0x78]));
  assert.equal(reader.uint8(), 0x01);
  assert.equal(reader.uint16(true), 0x1234);
  assert.equal(reader.uint16(false), 0x1234);
  assert.equal(reader.uint32(true), 0x12345678);
  assert.equal(reader.uint32(false), 0x12345678);
  assert.equal(reader.offset, 13);
});

test('reader blob is a copy of the next bytes', () => {
  const buffer = bufferOf([1, 2, 3, 4]);
  const reader = new BinaryReader(buffer);
  reader.skip(1);
  const blob = reader.blob(2);
  assert.deepEqual(Array.from(blob), [2, 3]);
  blob[0] = 99;
  assert.equal(new Uint8Array(buffer)[1], 2);
  assert.equal(reader.offset, 3);
});

test('reader string decodes UTF-8', () => {
  const bytes = [...new TextEncoder().encode('远程桌面'), 0x41];
  const reader = new BinaryReader(bufferOf(bytes));
  assert.equal(reader.string(12), '远程桌面');
  assert.equal(reader.uint8(), 0x41);
});

test('reader raises at the first read past the end', () => {
  const cases = [
    ['uint8', (r) => r.uint8()],
    ['uint16', (r) => r.uint16(true)],
    ['uint32', (r) => r.uint32(true)],
    ['blob', (r) => r.blob(3)],
    ['string', (r) => r.string(3)],
    ['skip', (r) => r.skip(3)],
  ];
  for (const [name, read] of cases) {
    const reader = new BinaryReader(bufferOf([1, 2, 3]));
    reader.skip(2);
    if (name === 'uint8') reader.skip(1);
    assert.throws(() => read(reader), (e) => e.name === 'RangeError', name);
  }
});

test('writer writes integers and bytes in order into an exactly sized buffer', () => {
  const buffer = new ArrayBuffer(12);
  const writer = new BinaryWriter(buffer);
  writer.uint8(0x20);
  writer.uint16(0x9000, true);
  writer.uint16(0x1234, false);
  writer.skip(1);
  writer.uint32(0x01020304, true);
  writer.bytes([0xAA, 0xBB]);
  assert.equal(writer.offset, 12);
  assert.deepEqual(Array.from(new Uint8Array(buffer)),
    [0x20, 0x00, 0x90, 0x12, 0x34, 0x00, 0x04, 0x03, 0x02, 0x01, 0xAA, 0xBB]);
  assert.throws(() => writer.uint8(1), (e) => e.name === 'RangeError');
});
