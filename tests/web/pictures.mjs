// pictures.mjs: the two picture formats the page's tests compare: PNG (Chromium's screenshots)
// and the replay tool's 24-bit BMP shots, both decoded to { width, height, rgb(x, y) }.
import { inflateSync } from 'node:zlib';

// Decodes an 8-bit RGB or RGBA PNG without interlacing (what Chromium's screenshots are).
export function decodePng(bytes) {
  const b = Buffer.from(bytes);
  if (b.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let at = 8, width = 0, height = 0, channels = 0;
  const chunks = [];
  while (at < b.length) {
    const length = b.readUInt32BE(at);
    const type = b.toString('latin1', at + 4, at + 8);
    const data = b.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      const depth = data[8], colour = data[9], interlace = data[12];
      if (depth !== 8 || interlace !== 0 || (colour !== 2 && colour !== 6))
        throw new Error(`unsupported PNG (depth ${depth}, colour ${colour}, interlace ${interlace})`);
      channels = colour === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      chunks.push(data);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(chunks));
  const stride = width * channels;
  const out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? out[y * stride + x - channels] : 0;
      const up = y > 0 ? out[(y - 1) * stride + x] : 0;
      const corner = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner;
        const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      out[y * stride + x] = value & 0xff;
    }
  }
  return {
    width, height,
    rgb: (x, y) => {
      const i = y * stride + x * channels;
      return (out[i] << 16) | (out[i + 1] << 8) | out[i + 2];
    },
  };
}

// Decodes an uncompressed 24-bit BMP (rows bottom-up unless the height is negative).
export function decodeBmp(bytes) {
  const b = Buffer.from(bytes);
  if (b.toString('latin1', 0, 2) !== 'BM') throw new Error('not a BMP');
  const offset = b.readUInt32LE(10);
  const width = b.readInt32LE(18);
  const rawHeight = b.readInt32LE(22);
  const bits = b.readUInt16LE(28);
  if (bits !== 24) throw new Error(`unsupported BMP (${bits} bits)`);
  const height = Math.abs(rawHeight);
  const stride = Math.ceil((width * 3) / 4) * 4;
  return {
    width, height,
    rgb: (x, y) => {
      const row = rawHeight > 0 ? height - 1 - y : y;
      const i = offset + row * stride + x * 3;
      return (b[i + 2] << 16) | (b[i + 1] << 8) | b[i];
    },
  };
}

// The picture of width x height game pixels shown stretched over a screenshot: each game pixel
// is read at the centre of the block that shows it (nearest-neighbour scaling, any zoom).
export function sampleScreen(shot, width, height) {
  return {
    width, height,
    rgb: (x, y) => shot.rgb(Math.floor(((x + 0.5) * shot.width) / width),
                            Math.floor(((y + 0.5) * shot.height) / height)),
  };
}

// The pixels where two pictures of the same size differ, as "x,y: 0xAAAAAA != 0xBBBBBB" (at
// most limit of them) and their count.
export function differences(a, b, limit = 5) {
  const lines = [];
  let count = 0;
  for (let y = 0; y < a.height; ++y) {
    for (let x = 0; x < a.width; ++x) {
      const p = a.rgb(x, y), q = b.rgb(x, y);
      if (p === q) continue;
      if (++count <= limit) lines.push(`${x},${y}: 0x${p.toString(16)} != 0x${q.toString(16)}`);
    }
  }
  return { count, lines };
}
