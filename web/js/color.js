// Pixel helpers for bitmap rectangles: 16-bit RGB 5-6-5 to canvas RGBA, and the flip
// from the bottom-up row order in which bitmaps arrive.

// Swaps rows in place; rows are width × 2 bytes.
function flipV(bytes, width, height) {
  const rowBytes = width * 2;
  const row = new Uint8Array(rowBytes);
  for (let top = 0, bottom = height - 1; top < bottom; top++, bottom--) {
    const topAt = top * rowBytes;
    const bottomAt = bottom * rowBytes;
    row.set(bytes.subarray(topAt, topAt + rowBytes));
    bytes.copyWithin(topAt, bottomAt, bottomAt + rowBytes);
    bytes.set(row, bottomAt);
  }
  return bytes;
}

// Converts byteCount / 2 pixels into RGBA.
function rgb2rgba(bytes, byteCount, output) {
  const pixels = byteCount >> 1;
  for (let i = 0; i < pixels; i++) buf2RGBA(bytes, i * 2, output, i * 4);
  return output;
}

// Each channel is widened to 8 bits by repeating its top bits, so full scale stays full.
function buf2RGBA(bytes, index, output, outputIndex) {
  const pixel = bytes[index] | (bytes[index + 1] << 8);
  const red = (pixel >> 11) & 0x1F;
  const green = (pixel >> 5) & 0x3F;
  const blue = pixel & 0x1F;
  output[outputIndex] = (red << 3) | (red >> 2);
  output[outputIndex + 1] = (green << 2) | (green >> 4);
  output[outputIndex + 2] = (blue << 3) | (blue >> 2);
  output[outputIndex + 3] = 255;
}
