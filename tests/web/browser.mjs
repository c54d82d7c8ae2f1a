// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser tests and the figures share: a server for a folder of pages on 127.0.0.1,
// headless Chromium through puppeteer-core, and a page of the game to drive with keys and read
// as text (its text grid, as the scripted sessions read it) and as pictures.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// Serves `folder` on a free port of 127.0.0.1; resolves to {url, close}.
export function serve(folder) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(folder, name === '/' ? 'index.html' : name);
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'text/plain'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

// Headless Chromium with a profile folder of its own (so that stored files last over reloads
// and start empty). As root Chromium runs only without its sandbox.
export async function launch(extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kret-chromium-'));
  const args = [...extraArgs, '--mute-audio'];
  if (process.geteuid && process.geteuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.KRET_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args,
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return {browser, close};
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A page of the game: opened, with every page error and console error collected.
export class GamePage {
  constructor(page) {
    this.page = page;
    this.errors = [];
    page.on('pageerror', (e) => this.errors.push('page error: ' + e.message));
    page.on('console', (m) => {
      if (m.type() === 'error') this.errors.push('console: ' + m.text());
    });
  }

  static async open(browser, url) {
    const page = await browser.newPage();
    await page.setViewport({width: 800, height: 600});
    const game = new GamePage(page);
    await game.goto(url);
    return game;
  }

  async goto(url) {
    await this.page.goto(url);
    await this.page.waitForFunction(() => window.Module && Module.kret, {timeout: 10000});
  }

  status() {
    return this.page.evaluate(() => Object.assign({}, Module.kret.status));
  }

  textRow(row) {
    return this.page.evaluate((r) => Module.kret.textRow(r), row);
  }

  // Waits until the text grid shows `text` at (row, column), as a script's "until" line.
  async until(row, column, text, seconds = 30) {
    const end = Date.now() + seconds * 1000;
    let seen = '';
    while (Date.now() < end) {
      seen = await this.textRow(row);
      if (seen.substr(column - 1, text.length) === text) return;
      await sleep(50);
    }
    throw new Error(`row ${row} never showed "${text}" at column ${column}; it showed "${seen}"`);
  }

  async waitFor(what, predicate, seconds = 30) {
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
      if (await this.page.evaluate(predicate)) return;
      await sleep(50);
    }
    throw new Error('timed out waiting for ' + what);
  }

  // Presses keys by their names in the page (puppeteer's key names: ArrowUp, Enter, Escape,
  // Space, F1, ...), a little apart, as a person types.
  async keys(...names) {
    for (const name of names) {
      await this.page.keyboard.press(name);
      await sleep(30);
    }
  }

  async type(text) {
    await this.page.keyboard.type(text, {delay: 30});
  }

  async shot(file) {
    await this.page.screenshot({path: file});
  }

  // The screen at its own size, before scaling: {width, height, rgb}.
  async screen() {
    const url = await this.page.evaluate(() => Module.kret.screenPicture());
    return decodePng(Buffer.from(url.replace(/^data:image\/png;base64,/, ''), 'base64'));
  }
}

// Decodes an 8-bit RGB or RGBA PNG without interlacing (what our programs and browsers write)
// into {width, height, rgb} with three bytes a pixel.
export function decodePng(bytes) {
  let pos = 8, width = 0, height = 0, colourType = 0;
  const idat = [];
  while (pos < bytes.length) {
    const length = bytes.readUInt32BE(pos);
    const type = bytes.toString('latin1', pos + 4, pos + 8);
    const data = bytes.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0 || (data[9] !== 2 && data[9] !== 6)) {
        throw new Error('unsupported PNG');
      }
      colourType = data[9];
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + length;
  }
  const channels = colourType === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + x] = v & 0xff;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) rows.copy(rgb, i * 3, i * channels, i * channels + 3);
  return {width, height, rgb};
}

// How many pixels of two pictures differ; Infinity when their sizes do.
export function differingPixels(a, b) {
  if (a.width !== b.width || a.height !== b.height) return Infinity;
  let count = 0;
  for (let i = 0; i < a.rgb.length; i += 3) {
    if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2]) {
      ++count;
    }
  }
  return count;
}

// The keys of a solution in LURD notation.
export function solutionKeys(lurd) {
  const names = {l: 'ArrowLeft', u: 'ArrowUp', r: 'ArrowRight', d: 'ArrowDown'};
  return [...lurd.toLowerCase()].map((c) => names[c]);
}

// The stored solution of field `n` (from 1) in the fields' source.
export function storedSolution(source, n) {
  const solutions = [];
  let current = null;
  for (const line of fs.readFileSync(source, 'latin1').split('\n')) {
    const m = /^Solution:\s*([lurdLURD]*)\s*$/.exec(line);
    if (m) {
      current = m[1];
      solutions.push(current);
    } else if (current !== null && /^[lurdLURD]+\s*$/.test(line)) {
      solutions[solutions.length - 1] += line.trim();
    } else {
      current = null;
    }
  }
  return solutions[n - 1];
}
