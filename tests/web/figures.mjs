// SPDX-License-Identifier: GPL-3.0-or-later
// The browser build's figures, measured in headless Chromium on this machine (by hand, not a
// test): the download of the game's page, gzipped; the time to the first picture on a first
// visit; the processor time of the page's processes while the game waits in the menu and in
// play; and the time from a key press to the frame it changes.
// Usage: node figures.mjs SITE   (after run.sh has installed puppeteer-core beside this file)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {GamePage, launch, serve, sleep} from './browser.mjs';

const site = path.resolve(process.argv[2]);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const round = (v, digits = 1) => Number(v.toFixed(digits));

// Bytes of each file the game's page loads, as sent and gzipped.
const page = ['index.html', 'kret.js', 'kret.wasm', 'kretdata.js', 'kretdata.data'];
let total = 0;
console.log('download of index.html (bytes, gzip -9):');
for (const file of page) {
  const bytes = fs.readFileSync(path.join(site, file));
  const gz = zlib.gzipSync(bytes, {level: 9}).length;
  total += gz;
  console.log(`  ${file.padEnd(14)} ${String(bytes.length).padStart(8)} ${String(gz).padStart(8)}`);
}
console.log(`  total gzipped  ${total} (${round(total / 1024)} KiB)`);

const server = await serve(site);

// First visits: each in a new profile, so nothing is cached or stored.
const firsts = [];
for (let i = 0; i < 5; ++i) {
  const {browser, close} = await launch();
  const game = await GamePage.open(browser, server.url + 'index.html');
  await game.waitFor('the first picture', () => Module.kret.status.firstFrameAt >= 0, 20);
  firsts.push((await game.status()).firstFrameAt);
  await close();
}
console.log(`first picture after navigation, first visit: median ${round(median(firsts))} ms ` +
            `(${firsts.map((v) => round(v)).join(', ')})`);

// Processor time (user + system) of a process, in seconds.
function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'latin1').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;  // utime, stime in ticks of 1/100 s
}

// The browser's processes by their kind (renderer, audio, gpu-process, zygote, ...): every
// process under the browser's.
function processes(rootPid) {
  const parent = {};
  for (const pid of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      parent[pid] = fs.readFileSync(`/proc/${pid}/stat`, 'latin1').split(') ')[1].split(' ')[1];
    } catch {
      // gone meanwhile
    }
  }
  const kinds = {browser: [String(rootPid)]};
  const under = (pid) => {
    for (let p = parent[pid]; p && p !== '0' && p !== '1'; p = parent[p]) {
      if (p === String(rootPid)) return true;
    }
    return false;
  };
  for (const pid of Object.keys(parent).filter(under)) {
    // A forked process may carry its command line as one string.
    const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1').replace(/\0/g, ' ');
    const type = (/--type=(\S+)/.exec(cmd) || [null, 'other'])[1];
    const kind = /--utility-sub-type=\S*audio/i.test(cmd) ? 'audio' : type;
    (kinds[kind] = kinds[kind] || []).push(pid);
  }
  return kinds;
}

async function idleShare(browser, seconds) {
  const kinds = processes(browser.process().pid);
  const before = {};
  for (const [kind, pids] of Object.entries(kinds)) {
    before[kind] = pids.reduce((sum, pid) => sum + cpuSeconds(pid), 0);
  }
  await sleep(seconds * 1000);
  const shares = {};
  for (const [kind, pids] of Object.entries(kinds)) {
    const after = pids.reduce((sum, pid) => sum + cpuSeconds(pid), 0);
    shares[kind] = round((after - before[kind]) / seconds * 100, 2);
  }
  return shares;
}

{
  const {browser, close} = await launch();
  const game = await GamePage.open(browser, server.url + 'index.html');
  await game.waitFor('the story', () => Module.kret.status.width === 320, 20);
  await game.keys('Space');
  await game.until(30, 10, 'Kretmar ! V1.02 Beta');
  await sleep(3000);
  const audio = () => game.page.evaluate(() => Module.kret.audioContext()?.state);
  console.log('waiting in the menu, % of a core over 20 s:', await idleShare(browser, 20),
              'audio context:', await audio());
  await game.keys('ArrowDown', 'ArrowDown', 'Enter');
  await game.until(2, 58, 'MOVES:');
  await sleep(3000);
  console.log('waiting in play, % of a core over 20 s:', await idleShare(browser, 20),
              'audio context:', await audio());

  // Key to changed frame: a step to the side and back, many times, each after a pause.
  const delays = [];
  for (let i = 0; i < 20; ++i) {
    await game.keys(i % 2 ? 'ArrowRight' : 'ArrowLeft');
    await game.waitFor('the frame', () => Module.kret.status.frameAfterKeyAt >= 0, 5);
    const s = await game.status();
    delays.push(s.frameAfterKeyAt - s.lastKeyAt);
    await sleep(300);
  }
  console.log(`key to changed frame: median ${round(median(delays))} ms, ` +
              `max ${round(Math.max(...delays))} ms (${delays.length} steps)`);
  if (game.errors.length) console.log('page errors:', game.errors);
  await close();
}
await server.close();
