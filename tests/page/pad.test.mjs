// The drawing pad in the system's Chromium, drawn on as people draw: with
// the mouse on a wide window, with a finger (touch events) on a 390-pixel
// phone; Undo, Clear, the keyboard's way through it, and axe-core on the
// open pad. The server recognizes with the installed Japanese model.
//
// Run by CTest: LOOKIX_BUILD is the build directory, SOURCE_DIR the source
// tree, CHROMIUM the browser (default: chromium on PATH). Without the npm
// packages, Chromium or the model it skips, exit status 77.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { SKIP, closeAll, eucJp, launchBrowser, seriousViolations, serve } from "./browser.mjs";

const MODEL = "/usr/share/tegaki/models/zinnia/handwriting-ja.model";

if (!fs.existsSync(MODEL)) {
  console.log("skipped: no handwriting model: apt-get install tegaki-zinnia-japanese");
  process.exit(SKIP);
}

// The strokes of a few kanji on the pad's 300 by 300, corners where a
// stroke turns, in the order they are written.
const KANJI = {
  "水": [[[150, 30], [150, 150], [150, 260], [128, 240]],
         [[60, 110], [115, 110], [50, 230]],
         [[228, 85], [170, 150]],
         [[160, 145], [205, 200], [262, 250]]],
  "十": [[[40, 140], [260, 140]], [[150, 30], [150, 270]]],
  "二": [[[70, 90], [230, 85]], [[30, 220], [270, 215]]],
};

let work, base, browser;

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), "lookix-pad-"));
  fs.writeFileSync(path.join(work, "EDICT"), eucJp(
    "？？？？ /x/\n十 [じゅう] /(num) ten/(P)/\n水 [みず] /(n) water/(P)/\n" +
    "二十 [にじゅう] /(num) twenty/(P)/\n"));
  base = await serve(work);
  browser = await launchBrowser();
});

after(() => closeAll(browser, work));

// The page, `width` pixels wide (a phone's touch screen at 390), its pad
// open.
async function openPad(width) {
  const page = await browser.newPage();
  const phone = width <= 390;
  await page.setViewport({ width, height: phone ? 844 : 800, hasTouch: phone, isMobile: phone });
  await page.goto(base + "/");
  await page.click("#draw");
  await page.waitForSelector("#pad-canvas", { visible: true });
  // A count of the times the candidates were drawn, to wait for the next.
  await page.evaluate(() => {
    const c = document.getElementById("pad-candidates");
    c.dataset.seen = "0";
    new MutationObserver(() => { c.dataset.seen = String(Number(c.dataset.seen) + 1); })
      .observe(c, { childList: true });
  });
  return page;
}

// Where the pad's point (x, y) is on the screen.
async function screenPoint(page, [x, y]) {
  const r = await page.$eval("#pad-canvas", (c) => {
    const b = c.getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  return [r.left + x * r.width / 300, r.top + y * r.height / 300];
}

// Each stroke drawn as a hand draws it, points along its lines, with the
// mouse or a finger; then the candidates that come after the last stroke.
async function draw(page, strokes, how) {
  for (const corners of strokes) {
    const before = await page.$eval("#pad-candidates", (c) => c.dataset.seen);
    const points = [];
    for (let i = 0; i + 1 < corners.length; ++i) {
      for (let t = 0; t < 8; ++t) {
        points.push([corners[i][0] + (corners[i + 1][0] - corners[i][0]) * t / 8,
                     corners[i][1] + (corners[i + 1][1] - corners[i][1]) * t / 8]);
      }
    }
    points.push(corners[corners.length - 1]);
    const screen = [];
    for (const p of points) screen.push(await screenPoint(page, p));
    if (how === "mouse") {
      await page.mouse.move(...screen[0]);
      await page.mouse.down();
      for (const p of screen.slice(1)) await page.mouse.move(...p);
      await page.mouse.up();
    } else {
      await page.touchscreen.touchStart(...screen[0]);
      for (const p of screen.slice(1)) await page.touchscreen.touchMove(...p);
      await page.touchscreen.touchEnd();
    }
    await page.waitForFunction((b) => {
      const c = document.getElementById("pad-candidates");
      return Number(c.dataset.seen) > Number(b) && c.children.length > 0;
    }, {}, before);
  }
  return candidates(page);
}

async function candidates(page) {
  return page.$$eval("#pad-candidates button", (all) => all.map((b) => b.textContent));
}

// Until the search for `q` has its answer in.
async function searched(page, q) {
  await page.waitForFunction((q) => new URLSearchParams(location.search).get("q") === q &&
                                    !document.getElementById("results").hasAttribute("aria-busy") &&
                                    document.querySelector("#results .headword"), {}, q);
}

describe("the drawing pad", () => {
  test("水 drawn with the mouse is the best match, and choosing it searches 水", async () => {
    const page = await openPad(1280);
    assert.equal(await page.$eval("#draw", (b) => b.getAttribute("aria-expanded")), "true");
    const found = await draw(page, KANJI["水"], "mouse");
    assert.equal(found[0], "水", found.join(" "));
    assert.ok(found.length >= 5 && found.length <= 10, found.join(" "));
    await page.click("#pad-candidates button");
    await searched(page, "水");
    assert.equal(await page.$eval("#q", (q) => q.value), "水");
    assert.match(await page.$eval("#results", (r) => r.textContent), /water/);
    // A kanji alone, as typed, has its panel (here without KANJIDIC).
    await page.waitForSelector("#results .kanji-panel");
    // The pad is clear for the next kanji.
    assert.deepEqual(await candidates(page), []);
    await page.close();
  });

  test("十 drawn by touch at 390 pixels, the pad on the screen and the page still", async () => {
    const page = await openPad(390);
    const box = await page.$eval("#pad-canvas", (c) => {
      const b = c.getBoundingClientRect();
      return { left: b.left, right: b.right, bottom: b.bottom, touch: getComputedStyle(c).touchAction };
    });
    assert.ok(box.left >= 0 && box.right <= 390 && box.bottom <= 844, JSON.stringify(box));
    assert.equal(box.touch, "none");
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= 390);
    const scrolled = await page.evaluate(() => window.scrollY);
    const found = await draw(page, KANJI["十"], "touch");
    assert.equal(found[0], "十", found.join(" "));
    assert.equal(await page.evaluate(() => window.scrollY), scrolled);
    // Each candidate a target big enough for a finger.
    const small = await page.$$eval("#pad-candidates button, .pad-tools button", (all) =>
      all.filter((b) => b.getBoundingClientRect().width < 24 || b.getBoundingClientRect().height < 24)
        .map((b) => b.textContent));
    assert.deepEqual(small, []);
    // Chosen by a click: the browser under test drops the first tap after
    // a touch drag, wherever it lands, which a phone does not.
    await page.click("#pad-candidates button");
    await searched(page, "十");
    assert.match(await page.$eval("#results", (r) => r.textContent), /ten/);
    await page.close();
  });

  test("two kanji in a row, each at the caret; Undo and Clear", async () => {
    const page = await openPad(1280);
    let found = await draw(page, KANJI["二"], "mouse");
    assert.equal(found[0], "二", found.join(" "));
    await page.click("#pad-candidates button");
    await searched(page, "二");
    found = await draw(page, KANJI["十"], "mouse");
    assert.equal(found[0], "十", found.join(" "));
    // Undo takes the last stroke away: one stroke is not 十.
    await page.click("#pad-undo");
    await page.waitForFunction(() => document.querySelector("#pad-candidates button")?.textContent !== "十");
    found = await draw(page, [KANJI["十"][1]], "mouse");
    assert.equal(found[0], "十", found.join(" "));
    await page.click("#pad-candidates button");
    await searched(page, "二十");
    assert.match(await page.$eval("#results", (r) => r.textContent), /twenty/);
    // At the caret: between the two.
    await page.$eval("#q", (q) => { q.focus(); q.setSelectionRange(1, 1); q.blur(); });
    await draw(page, KANJI["水"], "mouse");
    await page.click("#pad-candidates button");
    await page.waitForFunction(() => document.getElementById("q").value === "二水十");
    // Clear takes every stroke away, and the candidates with them.
    await draw(page, KANJI["十"], "mouse");
    await page.click("#pad-clear");
    await page.waitForFunction(() => document.querySelectorAll("#pad-candidates button").length === 0);
    assert.equal(await page.$eval("#pad-clear", (b) => b.disabled), true);
    await page.close();
  });

  test("by keyboard: the pad passed over, its candidates reached, Escape closes it", async () => {
    const page = await openPad(1280);
    // Empty, the pad has nothing to stop at: the next stop is the box's
    // checkbox.
    await page.focus("#draw");
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), "c");
    await draw(page, KANJI["十"], "mouse");
    await page.focus("#draw");
    const order = [];
    for (let i = 0; i < 3; ++i) {
      await page.keyboard.press("Tab");
      order.push(await page.evaluate(() => document.activeElement.id ||
                                            document.activeElement.textContent));
    }
    assert.deepEqual(order, ["pad-undo", "pad-clear", "十"]);
    assert.equal(await page.$eval("#pad-canvas", (c) => c.tabIndex), -1);
    await page.keyboard.press("Enter");
    await searched(page, "十");
    // The focus waits on Draw for the next kanji; Escape closes the pad.
    assert.equal(await page.evaluate(() => document.activeElement.id), "draw");
    await page.keyboard.press("Escape");
    assert.equal(await page.$eval("#pad", (p) => p.hidden), true);
    assert.equal(await page.evaluate(() => document.activeElement.id), "draw");
    assert.equal(await page.$eval("#draw", (b) => b.getAttribute("aria-expanded")), "false");
    await page.close();
  });

  test("named and explained to assistive technology", async () => {
    const page = await openPad(1280);
    const named = await page.evaluate(() => ({
      title: document.getElementById(document.getElementById("pad").getAttribute("aria-labelledby")).textContent,
      help: document.getElementById(document.getElementById("pad").getAttribute("aria-describedby")).textContent,
      canvas: document.getElementById("pad-canvas").getAttribute("aria-label"),
      lang: document.getElementById("pad-candidates").lang,
    }));
    assert.equal(named.title, "Draw a kanji");
    assert.match(named.help, /kanji you cannot type/);
    assert.match(named.canvas, /Drawing pad/);
    assert.equal(named.lang, "ja");
    await page.close();
  });
});

describe("access", () => {
  for (const width of [1280, 390]) {
    test(`the open pad with its candidates, ${width} pixels wide: no serious or critical violation`, async () => {
      const page = await openPad(width);
      await draw(page, KANJI["十"], width <= 390 ? "touch" : "mouse");
      assert.deepEqual(await seriousViolations(page), []);
      await page.close();
    });
  }
});
