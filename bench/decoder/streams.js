'use strict';
// Writes the benchmark's streams: 64 × 64 tiles (the size servers mostly send) and some
// wider strips, each a valid RLE stream with a desktop-like mix of orders.
// Record format: input length, output size, row delta (u32 little-endian), stream.
const fs = require('node:fs');
const { rleStreams } = require('../../tests/web/support/rle_streams');

function streamRecords(streams) {
  return Buffer.concat(streams.flatMap(({ stream, width, height }) => {
    const header = Buffer.alloc(12);
    header.writeUInt32LE(stream.length, 0);
    header.writeUInt32LE(width * height * 2, 4);
    header.writeUInt32LE(width * 2, 8);
    return [header, Buffer.from(stream)];
  }));
}

function readStreamRecords(buffer) {
  const streams = [];
  for (let at = 0; at < buffer.length;) {
    const length = buffer.readUInt32LE(at);
    const outputSize = buffer.readUInt32LE(at + 4);
    const rowDelta = buffer.readUInt32LE(at + 8);
    streams.push({ stream: new Uint8Array(buffer.subarray(at + 12, at + 12 + length)), outputSize, rowDelta });
    at += 12 + length;
  }
  return streams;
}

if (require.main === module) {
  const out = process.argv[2];
  const streams = rleStreams(2024, 400, [[64, 64], [64, 64], [64, 64], [256, 16], [1024, 8]]);
  fs.writeFileSync(out, streamRecords(streams));
}

module.exports = { readStreamRecords };
