// SPDX-License-Identifier: GPL-3.0-or-later
// The pages in headless Chromium: the game as the player meets it (story, menu, a field played
// to its end, a practice record that outlasts a reload, sound after the first key) and the same
// settled screens as the headless sessions' golden files, drawn from the same session data.
// Usage: node web_test.mjs SITE FIXTURE_SITE SOURCE_DIR SHOTS_DIR
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {
  decodePng, differingPixels, GamePage, launch, serve, sleep, solutionKeys, storedSolution,
} from './browser.mjs';

const [site, fixtureSite, source, shots] = process.argv.slice(2).map((p) => path.resolve(p));
fs.mkdirSync(shots, {recursive: true});
const golden = (script, file) =>
  decodePng(fs.readFileSync(path.join(source, 'tests/sessions/golden', script, file)));

// Every screen compared is also written beside the others, to be looked at.
async function sameAsGolden(game, script, file) {
  // The frame shown last may still be on its way: the picture is read until it settles.
  let screen = await game.screen(), previous = null;
  for (let i = 0; i < 20 && (!previous || differingPixels(screen, previous) !== 0); ++i) {
    await sleep(100);
    previous = screen;
    screen = await game.screen();
  }
  await game.shot(path.join(shots, `${script}-${file}`));
  const differing = differingPixels(screen, golden(script, file));
  assert.equal(differing, 0, `${script}/${file}: ${differing} pixels differ`);
}

let server, fixtureServer;
before(async () => {
  server = await serve(site);
  fixtureServer = await serve(fixtureSite);
});
after(async () => {
  await server.close();
  await fixtureServer.close();
});

test('the game: story, menu, field 1 solved, a practice record kept over a reload', async () => {
  const {browser, close} = await launch();
  try {
    const game = await GamePage.open(browser, server.url + 'index.html');
    // The story scroll on the 256-colour screen comes first; a key ends it.
    await game.waitFor('the story', () => Module.kret.status.width === 320, 20);
    await sleep(1500);
    await game.shot(path.join(shots, 'story.png'));
    const story = await game.screen();
    assert.ok(differingPixels(story, {...story, rgb: Buffer.alloc(story.rgb.length)}) > 10000,
              'the story shows a picture');
    assert.equal(await game.page.evaluate(() => Module.kret.status.audioRan), false,
                 'no sound before the first key');
    await game.keys('Space');
    await game.waitFor('a running audio context', () => Module.kret.status.audioRan, 5);

    await game.until(30, 10, 'Kretmar ! V1.02 Beta');
    await game.until(25, 15, 'ENTER = List of sets, cursor l/r to change setnumber');
    await game.shot(path.join(shots, 'menu.png'));
    await game.keys('ArrowDown', 'ArrowDown');
    await game.until(25, 16, 'ENTER = Play selected level with selected graphics');
    await game.keys('Enter');
    await game.until(2, 58, 'MOVES:');
    await sleep(500);
    await game.shot(path.join(shots, 'play.png'));
    // A step sounds (the FM card's effect), through the page's audio.
    const keys = solutionKeys(storedSolution(path.join(source, 'data/levels/kret.txt'), 1));
    const heard = (await game.status()).soundBlocks;
    await game.keys(keys[0]);
    await game.waitFor('the sound of a step', `Module.kret.status.soundBlocks > ${heard}`, 5);
    await game.keys(...keys.slice(1));
    await game.until(11, 58, 'PRESS ANY KEY !');
    await game.shot(path.join(shots, 'solved.png'));
    await sleep(1000);
    await game.keys('Space');
    // The banner of a new record, then the name in large letters.
    await sleep(2500);
    await game.shot(path.join(shots, 'banner.png'));
    await game.keys('Enter');
    await game.type('Web Player');
    await sleep(500);
    await game.shot(path.join(shots, 'name.png'));
    const stores = (await game.status()).stores;
    await game.keys('Enter');
    await game.until(30, 10, 'Kretmar ! V1.02 Beta');
    await game.waitFor('the stored record', `Module.kret.status.stores > ${stores}`, 5);

    // A new visit finds the record in the highscore view.
    await game.goto(server.url + 'index.html');
    await game.waitFor('the story', () => Module.kret.status.width === 320, 20);
    await game.keys('Space');
    await game.until(30, 10, 'Kretmar ! V1.02 Beta');
    await game.keys('ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown');
    await game.until(25, 30, 'ENTER = View highscores');
    await game.keys('Enter');
    await game.until(2, 1, 'PRACTICE-LEVELS');
    await game.shot(path.join(shots, 'highscores.png'));
    const row = await game.textRow(3);
    assert.match(row, /║ Web Player +1 /, `field 1's record: ${row}`);
    assert.deepEqual(game.errors, []);
  } finally {
    await close();
  }
});

test('a field saved in Gridpad plays in Kret', async () => {
  const {browser, close} = await launch();
  try {
    // You, object and destination in the top row, saved as a new last field.
    const editor = await GamePage.open(browser, server.url + 'gridpad.html');
    await editor.until(26, 33, 'Press any key.');
    await editor.keys('Space');
    await editor.until(8, 62, 'Edit field');
    await editor.keys('Enter');
    await editor.until(21, 59, 'Esc = Return to menu');
    await editor.keys('F5', 'F3', 'F4', 'Escape');
    await editor.until(8, 62, 'Edit field');
    await editor.keys('ArrowDown', 'ArrowDown', 'Enter');
    await editor.until(23, 59, 'Ok (y/n) ?');
    const field = /Field: (\d+)/.exec(await editor.textRow(22))[1];
    const stores = (await editor.status()).stores;
    await editor.keys('y');
    await editor.waitFor('the stored field file', `Module.kret.status.stores > ${stores}`, 5);
    assert.deepEqual(editor.errors, []);

    const game = await GamePage.open(browser, server.url + 'index.html');
    await game.waitFor('the story', () => Module.kret.status.width === 320, 20);
    await game.keys('Space');
    await game.until(25, 15, 'ENTER = List of sets, cursor l/r to change setnumber');
    await game.keys('ArrowDown', 'ArrowLeft');
    await game.until(13, 40, field);
    await game.keys('ArrowDown', 'Enter');
    await game.until(2, 58, 'MOVES:');
    await sleep(500);
    await game.keys('ArrowRight');
    await game.until(11, 58, 'PRESS ANY KEY !');
    await game.shot(path.join(shots, 'gridpad-field-solved.png'));
    assert.deepEqual(game.errors, []);
  } finally {
    await close();
  }
});

test('settled screens as the headless sessions draw them', async () => {
  const {browser, close} = await launch();
  try {
    // golden_screens: the play screen of field 2.
    const game = await GamePage.open(browser, fixtureServer.url + 'index.html?arg=--no-fm');
    await game.waitFor('the story', () => Module.kret.status.width === 320, 20);
    await game.keys('Space');
    await game.until(25, 15, 'ENTER = List of sets, cursor l/r to change setnumber');
    await game.keys('ArrowDown', 'ArrowRight', 'ArrowDown', 'Enter');
    await game.until(20, 58, 'R = Restart level');
    await sameAsGolden(game, 'golden_screens', 'play.png');

    // practice_highscore: the name entry after field 1.
    await game.keys('Escape');
    await game.until(30, 10, 'Kretmar ! V1.02 Beta');
    await game.keys('ArrowDown', 'ArrowLeft', 'ArrowDown');
    await game.until(25, 16, 'ENTER = Play selected level with selected graphics');
    await game.keys('Enter');
    await game.until(2, 58, 'MOVES:');
    await sleep(500);
    await game.keys(...solutionKeys('rurrrdr'));
    await game.until(11, 58, 'PRESS ANY KEY !');
    await sleep(1000);
    await game.keys('Space');
    await sleep(2500);
    await game.keys('Enter');
    await game.type('Kret Player One 123456789');
    // The characters after the twentieth beep, each in turn; the Backspace waits behind them.
    await sleep(1000);
    const full = await game.screen();
    await game.keys('Backspace');
    for (let i = 0; i < 100 && differingPixels(await game.screen(), full) === 0; ++i) {
      await sleep(50);
    }
    await sameAsGolden(game, 'practice_highscore', 'name.png');
    assert.deepEqual(game.errors, []);

    // gridpad_menu_edit: the editor's screen after its help.
    const editor = await GamePage.open(browser, fixtureServer.url + 'gridpad.html');
    await editor.until(26, 33, 'Press any key.');
    await editor.keys('Space');
    await editor.until(8, 62, 'Edit field');
    await sameAsGolden(editor, 'gridpad_menu_edit', 'editor.png');
    assert.deepEqual(editor.errors, []);
  } finally {
    await close();
  }
});
