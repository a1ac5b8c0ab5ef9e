// Byte reader and writer over array buffers, shared by the update parsers and the input
// encoders. Reading past the end raises a RangeError, which ends the handling of a
// message that is shorter than its fields claim.

class BinaryReader {
  constructor(buffer) {
    this.buffer = buffer;
    this.view = new DataView(buffer);
    this.offset = 0;
  }

  uint8() {
    const value = this.view.getUint8(this.offset);
    this.offset += 1;
    return value;
  }

  uint16(littleEndian) {
    const value = this.view.getUint16(this.offset, littleEndian);
    this.offset += 2;
    return value;
  }

  uint32(littleEndian) {
    const value = this.view.getUint32(this.offset, littleEndian);
    this.offset += 4;
    return value;
  }

  // A copy, so the bytes outlive the message and can be changed in place.
  blob(length) {
    this.ensure(length);
    const bytes = new Uint8Array(this.buffer.slice(this.offset, this.offset + length));
    this.offset += length;
    return bytes;
  }

  string(length) {
    return new TextDecoder('utf-8').decode(this.blob(length));
  }

  skip(length) {
    this.ensure(length);
    this.offset += length;
  }

  ensure(length) {
    if (length < 0 || this.offset + length > this.buffer.byteLength) {
      throw new RangeError(`read of ${length} bytes at ${this.offset} past the end (${this.buffer.byteLength})`);
    }
  }
}

class BinaryWriter {
  constructor(buffer) {
    this.buffer = buffer;
    this.view = new DataView(buffer);
    this.offset = 0;
  }

  uint8(value) {
    this.view.setUint8(this.offset, value);
    this.offset += 1;
  }

  uint16(value, littleEndian) {
    this.view.setUint16(this.offset, value, littleEndian);
    this.offset += 2;
  }

  uint32(value, littleEndian) {
    this.view.setUint32(this.offset, value, littleEndian);
    this.offset += 4;
  }

  bytes(array) {
    for (const byte of array) this.uint8(byte);
  }

  skip(length) {
    this.offset += length;
  }
}
