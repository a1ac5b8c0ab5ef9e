// The header of one fast-path update, the first bytes of every binary message from the
// bridge. All multi-byte fields are little-endian.

const FASTPATH_UPDATETYPE_ORDERS = 0x0;
const FASTPATH_UPDATETYPE_BITMAP = 0x1;
const FASTPATH_UPDATETYPE_PALETTE = 0x2;
const FASTPATH_UPDATETYPE_SYNCHRONIZE = 0x3;
const FASTPATH_UPDATETYPE_SURFCMDS = 0x4;
const FASTPATH_UPDATETYPE_PTR_NULL = 0x5;
const FASTPATH_UPDATETYPE_PTR_DEFAULT = 0x6;
const FASTPATH_UPDATETYPE_PTR_POSITION = 0x8;
const FASTPATH_UPDATETYPE_PTR_COLOR = 0x9;
const FASTPATH_UPDATETYPE_PTR_CACHED = 0xA;
const FASTPATH_UPDATETYPE_PTR_NEW = 0xB;
const FASTPATH_UPDATETYPE_LARGE_POINTER = 0xC;

const FASTPATH_FRAGMENT_SINGLE = 0x0;
const FASTPATH_FRAGMENT_LAST = 0x1;
const FASTPATH_FRAGMENT_FIRST = 0x2;
const FASTPATH_FRAGMENT_NEXT = 0x3;

const FASTPATH_OUTPUT_COMPRESSION_USED = 0x2;

class UpdateHeader {
  constructor(updateCode, fragmentation, compression, compressionFlags, size) {
    this.updateCode = updateCode;
    this.fragmentation = fragmentation;
    this.compression = compression;
    this.compressionFlags = compressionFlags;
    this.size = size;
  }

  isCompressed() {
    return this.compression === FASTPATH_OUTPUT_COMPRESSION_USED;
  }
}

function parseUpdateHeader(reader) {
  const header = reader.uint8();
  const updateCode = header & 0x0F;
  const fragmentation = (header >> 4) & 0x03;
  const compression = (header >> 6) & 0x03;
  // The flags byte is there only when the update is compressed.
  const compressionFlags = compression === FASTPATH_OUTPUT_COMPRESSION_USED ? reader.uint8() : undefined;
  const size = reader.uint16(true);
  return new UpdateHeader(updateCode, fragmentation, compression, compressionFlags, size);
}
