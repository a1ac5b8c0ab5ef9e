// Bitmap updates: rectangles of 16-bit RGB 5-6-5 pixels, raw or RLE-compressed, bottom
// row first. Compressed ones are decoded by the decoder module (`Module`).

const BITMAP_COMPRESSION = 0x0001;
const NO_BITMAP_COMPRESSION_HDR = 0x0400;

class BitmapData {
  isCompressed() {
    return (this.flags & BITMAP_COMPRESSION) !== 0;
  }

  // Raw pixels, bottom row first, or null when the compressed stream does not decode.
  pixels() {
    return this.isCompressed() ? rleDecode(this.bitmapDataStream, this.width, this.height) : this.bitmapDataStream;
  }
}

// The rectangles are read one by one as they are iterated, so those before a truncated
// one are drawn before the read past the end raises.
class BitmapUpdate {
  constructor(reader, updateType, numberRectangles) {
    this.reader = reader;
    this.updateType = updateType;
    this.numberRectangles = numberRectangles;
  }

  *rectangles() {
    for (let i = 0; i < this.numberRectangles; i++) yield parseBitmapData(this.reader);
  }
}

function parseBitmapUpdate(reader) {
  const updateType = reader.uint16(true);
  const numberRectangles = reader.uint16(true);
  return new BitmapUpdate(reader, updateType, numberRectangles);
}

function parseBitmapData(reader) {
  const data = new BitmapData();
  data.destLeft = reader.uint16(true);
  data.destTop = reader.uint16(true);
  data.destRight = reader.uint16(true);
  data.destBottom = reader.uint16(true);
  data.width = reader.uint16(true);
  data.height = reader.uint16(true);
  data.bitsPerPixel = reader.uint16(true);
  data.flags = reader.uint16(true);
  data.bitmapLength = reader.uint16(true);
  let streamLength = data.bitmapLength;
  if (data.isCompressed() && (data.flags & NO_BITMAP_COMPRESSION_HDR) === 0) {
    data.bitmapComprHdr = parseCompressedDataHeader(reader);
    streamLength -= 8;
  }
  data.bitmapDataStream = reader.blob(streamLength);
  return data;
}

function parseCompressedDataHeader(reader) {
  return {
    cbCompFirstRowSize: reader.uint16(true),
    cbCompMainBodySize: reader.uint16(true),
    cbScanWidth: reader.uint16(true),
    cbUncompressedSize: reader.uint16(true),
  };
}

// Decodes in the module's memory. Buffers are reserved per rectangle and always released;
// the memory views are read after reserving because growing the memory replaces them.
function rleDecode(stream, width, height) {
  const size = width * height * 2;
  // One byte at least, so an empty stream still gets an address that is not null.
  const input = Module._malloc(Math.max(stream.length, 1));
  const output = Module._malloc(Math.max(size, 1));
  try {
    if (!input || !output) return null;
    const heap = Module.HEAPU8;
    heap.set(stream, input);
    // Pixels a short stream leaves unwritten are black rather than an earlier rectangle's.
    heap.fill(0, output, output + size);
    const ok = Module.ccall('RleDecompress', 'number',
      ['number', 'number', 'number', 'number', 'number'],
      [input, stream.length, output, size, width * 2]);
    return ok ? Module.HEAPU8.slice(output, output + size) : null;
  } finally {
    Module._free(input);
    Module._free(output);
  }
}

// Puts one rectangle on the canvas at its destination, at its full size as sent.
function drawBitmapData(ctx, data) {
  const { width, height } = data;
  if (width === 0 || height === 0) return;
  const pixels = data.pixels();
  if (pixels === null) {
    console.warn('bad decompress:', data);
    return;
  }
  if (pixels.length < width * height * 2) {
    console.warn('short bitmap:', data);
    return;
  }
  flipV(pixels, width, height);
  const image = ctx.createImageData(width, height);
  rgb2rgba(pixels, width * height * 2, image.data);
  ctx.putImageData(image, data.destLeft, data.destTop);
}
