// The look-up page in the system's Chromium, driven as a person drives it:
// keystrokes, an input method's composition, clicks, Back and Forward, a
// wide window and a 390-pixel one. One browser and one server for all the
// tests, on the sample dictionary (and one more where a test needs a
// dictionary of its own); axe-core checks access on a table of pages.
//
// Run by CTest: LOOKIX_BUILD is the build directory, SOURCE_DIR the source
// tree, CHROMIUM the browser (default: chromium on PATH). Without the npm
// packages (tools/install-deps --test) or Chromium it skips, exit status 77.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { closeAll, eucJp, launchBrowser, seriousViolations, serve, source } from "./browser.mjs";

// KANJIDIC's lines of 本 and 日, in EUC-JP as the file has them.
const KANJIDIC =
  "本 4B5C U672c B2 G1 S5 F10 J4 ホン もと T1 まと ごう {book} {present} {main}\n" +
  "日 467C U65e5 B72 G1 S4 F1 J4 ニチ ジツ ひ -び -か {day} {sun} {Japan}\n";

let work, server, base, browser;

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), "lookix-page-"));
  fs.copyFileSync(path.join(source, "data/sample.edict"), path.join(work, "EDICT"));
  fs.writeFileSync(path.join(work, "KANJIDIC"), eucJp(KANJIDIC));
  base = await serve(work);
  browser = await launchBrowser();
});

after(() => closeAll(browser, work));

// A page on `path`, `width` pixels wide, its answers in.
async function open(where = "/", width = 1024) {
  const page = await browser.newPage();
  await page.setViewport({ width, height: 800 });
  await page.goto(base + where);
  await settled(page);
  return page;
}

// Until the page has no look-up on its way and its kanji have their names.
async function settled(page) {
  await page.waitForFunction(() => !document.getElementById("results").hasAttribute("aria-busy") &&
                                   !document.getElementById("status").textContent.startsWith("Looking up"));
  await new Promise((r) => setTimeout(r, 100));
}

async function status(page) {
  return page.$eval("#status", (e) => e.textContent);
}

// Types `text` into the box key by key, then Enter when `enter`.
async function typeQuery(page, text, enter = true) {
  await page.click("#q", { clickCount: 3 });
  await page.keyboard.press("Backspace");
  await page.keyboard.type(text, { delay: 20 });
  if (enter) await page.keyboard.press("Enter");
  await page.waitForFunction((t) => document.getElementById("status").textContent.includes(t) ||
                                    !document.getElementById("results").hasAttribute("aria-busy"),
                             {}, text);
  await settled(page);
}

describe("the page", () => {
  test("senses as the dictionary has them", async () => {
    const page = await open("/?q=" + encodeURIComponent("食べる"));
    const eat = await page.$$eval("article.entry", (all) => {
      const e = all.find((a) => a.querySelector(".headword").textContent.startsWith("食べる"));
      return {
        items: [...e.querySelectorAll("ol.senses > li")].map((li) => ({
          value: li.value,
          tags: [...li.querySelectorAll(".tag")].map((t) => t.textContent),
          text: li.textContent,
        })),
        common: !!e.querySelector(".common"),
      };
    });
    assert.deepEqual(eat.items.map((i) => i.value), [1, 2]);
    // The labels where they change from the sense before, as on the
    // command line.
    assert.deepEqual(eat.items.map((i) => i.tags), [["Ichidan verb", "transitive"], []]);
    assert.equal(eat.items[1].text, "to live on (e.g. a salary); to subsist on");
    assert.ok(eat.common, "the (P) mark is the common badge");
    // One sense: no number.
    await typeQuery(page, "water");
    const water = await page.$eval("article.entry", (e) => ({
      numbered: !!e.querySelector("ol"), text: e.querySelector(".sense").textContent }));
    assert.deepEqual(water, { numbered: false, text: "noun water" });
    // The tab and the history say what was looked up.
    assert.equal(await page.title(), "water \u2014 LOOKIX");
    await page.close();
  });

  test("the word meant first, and the entries past the first page", async () => {
    // A dictionary of its own: 150 lines that hold "water" in a longer
    // gloss, then 水 [みず], whose gloss it is, last in the file.
    const dir = path.join(work, "many");
    fs.mkdirSync(dir);
    let lines = "";
    for (let i = 0; i < 150; ++i) lines += `水路 [すいろ] /(n) water channel number ${i}/\n`;
    lines += "水 [みず] /(n) water/(P)/\n";
    fs.writeFileSync(path.join(dir, "EDICT"), eucJp(lines));
    const many = await serve(dir);
    const page = await browser.newPage();
    await page.goto(many + "/?q=water");
    await settled(page);
    const headwords = () => page.$$eval("article.entry .headword", (all) => all.map((h) => {
      const copy = h.cloneNode(true);
      copy.querySelector("rt")?.remove();
      return copy.textContent;
    }));
    const first = await headwords();
    assert.equal(first[0], "水");
    assert.equal(first.length, 100);
    await page.click("button.more");
    await page.waitForFunction(() => document.querySelectorAll("article.entry").length > 100);
    const all = await headwords();
    assert.equal(all.length, 151);
    assert.deepEqual(all.slice(0, 100), first);
    assert.equal(all.filter((h) => h === "水").length, 1);
    assert.equal(await page.$("button.more"), null);
    await page.close();
  });

  test("readings as ruby, Japanese marked as Japanese", async () => {
    const page = await open("/?q=neko");
    const heads = await page.$$eval(".headword", (all) => all.map((h) => ({
      tag: h.tagName, lang: h.lang, rt: h.querySelector("rt")?.textContent ?? null })));
    // 猫 [ねこ] first, ranked; the kana spellings plain.
    assert.deepEqual(heads, [
      { tag: "RUBY", lang: "ja", rt: "ねこ" },
      { tag: "SPAN", lang: "ja", rt: null },
      { tag: "SPAN", lang: "ja", rt: null },
    ]);
    for (const where of ["/?q=neko", "/?q=" + encodeURIComponent("私は猫が好き"), "/?q=%E6%9C%AC&c=1"]) {
      await page.goto(base + where);
      await settled(page);
      const unmarked = await page.evaluate(() => {
        const out = [];
        const walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
        for (let n = walk.nextNode(); n; n = walk.nextNode()) {
          if (!/[\u3040-\u30ff\u3400-\u9fff]/.test(n.textContent)) continue;
          if (n.parentElement.closest("[lang]").lang !== "ja") out.push(n.textContent);
        }
        return out;
      });
      assert.deepEqual(unmarked, [], where);
    }
    await page.close();
  });

  test("no request while an input method composes", async () => {
    const page = await open("/");
    const asked = [];
    page.on("request", (r) => {
      if (r.url().includes("/api/lookup")) asked.push(decodeURIComponent(new URL(r.url()).searchParams.get("q")));
    });
    await page.focus("#q");
    const cdp = await page.createCDPSession();
    for (const text of ["ｎ", "ね", "ねｋ", "ねこ"]) {
      await cdp.send("Input.imeSetComposition", { text, selectionStart: text.length, selectionEnd: text.length });
      await new Promise((r) => setTimeout(r, 400));
    }
    assert.deepEqual(asked, [], "nothing asked while composing");
    await cdp.send("Input.insertText", { text: "ねこ" });
    await page.waitForFunction(() => document.getElementById("status").textContent.endsWith("found."));
    assert.deepEqual(asked, ["ねこ"]);
    assert.equal(await status(page), "3 entries found.");
    await page.close();
  });

  test("a sign while waiting, results kept while the server is away", async () => {
    const page = await open("/?q=water");
    await page.setRequestInterception(true);
    let mode = "slow";
    page.on("request", (r) => {
      if (!r.url().includes("/api/lookup")) return r.continue();
      if (mode === "down") return r.abort("connectionrefused");
      if (mode === "slow") return setTimeout(() => r.continue(), 1000);
      return r.continue();
    });
    await page.click("#q", { clickCount: 3 });
    await page.keyboard.type("cat");
    await page.keyboard.press("Enter");
    await page.waitForSelector("#results[aria-busy=true]");
    assert.equal(await status(page), "Looking up “cat”…");
    await settled(page);
    assert.equal(await status(page), "3 entries found.");
    // The server away: the entries stay, the page says so and tries again.
    mode = "down";
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.getElementById("status").textContent.includes("trying again"));
    assert.match(await status(page), /^The dictionary can't be reached; trying again in 1 s\.$/);
    assert.equal(await page.$$eval("article.entry", (a) => a.length), 3);
    mode = "up";
    await page.waitForFunction(() => document.getElementById("status").textContent === "3 entries found.",
                               { timeout: 10000 });
    // Why nothing was found, in plain words.
    await typeQuery(page, "!?");
    assert.match(await page.$eval("#results h2", (h) => h.textContent),
                 /nothing found \(only words of the letters a to z can be looked up\)/);
    await page.close();
  });

  test("history: one entry a search, none for each key", async () => {
    const page = await open("/");
    for (const q of ["water", "cat", "neko"]) await typeQuery(page, q);
    const here = async () => ({ box: await page.$eval("#q", (b) => b.value), url: new URL(page.url()).search });
    for (const [step, box] of [["goBack", "cat"], ["goBack", "water"], ["goForward", "cat"], ["reload", "cat"]]) {
      await page[step]();
      await settled(page);
      assert.deepEqual(await here(), { box, url: "?q=" + box }, step);
    }
    assert.equal(await status(page), "3 entries found.");
    // A word typed and read, without Enter, is an entry of its own.
    await typeQuery(page, "dog", false);
    await new Promise((r) => setTimeout(r, 2000));
    await typeQuery(page, "tree");
    await page.goBack();
    await settled(page);
    assert.deepEqual(await here(), { box: "dog", url: "?q=dog" });
    await page.close();
  });

  test("inflected words and sentences", async () => {
    const page = await open("/?q=" + encodeURIComponent("食べさせられなかった"));
    assert.equal(await page.$eval("#results h2", (h) => h.textContent),
                 "食べさせられなかった: causative, passive, negative, past of 食べる — 1 entry");
    await typeQuery(page, "私は猫が好き");
    const words = await page.$$eval(".sentence a.word", (a) => a.map((x) => x.textContent));
    assert.deepEqual(words, ["私", "は", "猫", "が", "好き"]);
    assert.equal(await page.$eval(".split .search h2", (h) => h.textContent), "Word: 私 — 1 entry");
    await page.click(".sentence a.word:nth-of-type(3)");
    assert.equal(await page.$eval(".split .search h2", (h) => h.textContent), "Word: 猫 — 1 entry");
    await page.close();
  });

  test("a typo gets the word meant, a link that looks it up", async () => {
    const page = await open("/?q=watr");
    assert.equal(await status(page), "Nothing found for \u201cwatr\u201d.");
    assert.equal(await page.$eval("p.suggestions", (p) => p.textContent), "Did you mean water?");
    assert.equal(await page.$eval("p.suggestions a", (a) => a.getAttribute("href")), "/?q=water");
    await page.click("p.suggestions a");
    await settled(page);
    assert.equal(await page.$eval("#q", (q) => q.value), "water");
    assert.match(await status(page), /found\.$/);
    assert.equal(await page.$("p.suggestions"), null);
    await page.close();
  });

  test("a headword search's heading, Japanese in a label's words, the icon", async () => {
    const dir = path.join(work, "heads");
    fs.mkdirSync(dir);
    fs.writeFileSync(path.join(dir, "EDICT"), eucJp(
      "同じ [おなじ] /(adj-no) (1) same/(adj-no) (2) equal/(n) (3) one/\n" +
      "Ｔシャツ [ティーシャツ] /(n) T-shirt/(P)/\n"));
    const heads = await serve(dir);
    const page = await browser.newPage();
    const missing = [];
    page.on("response", (r) => { if (r.status() >= 400) missing.push(r.url()); });
    await page.goto(heads + "/?q=" + encodeURIComponent("Tシャツ"));
    await settled(page);
    assert.equal(await page.$eval("#results h2", (h) => h.textContent), "Headword: Tシャツ \u2014 1 entry");
    await typeQuery(page, "同じ");
    const senses = await page.$$eval("ol.senses > li", (all) => all.map((li) => ({
      tags: [...li.querySelectorAll(".tag")].map((t) => t.textContent),
      ja: [...li.querySelectorAll(".tag [lang=ja]")].map((t) => t.textContent),
    })));
    assert.deepEqual(senses, [
      { tags: ["noun taking the genitive の"], ja: ["の"] },
      { tags: [], ja: [] },
      { tags: ["noun"], ja: [] },
    ]);
    const icon = await page.evaluate(async () => {
      const r = await fetch("/favicon.ico");
      return { status: r.status, type: r.headers.get("content-type"), svg: (await r.text()).startsWith("<svg") };
    });
    assert.deepEqual(icon, { status: 200, type: "image/svg+xml", svg: true });
    assert.equal(await page.$eval("link[rel=icon]", (l) => l.getAttribute("href")), "/favicon.ico");
    assert.deepEqual(missing, []);
    await page.close();
  });

  test("a kanji's panel, and its meanings on its links", async () => {
    const page = await open("/?q=" + encodeURIComponent("日本"));
    await page.click(".headword a");
    await page.waitForSelector(".kanji-panel .stroke-glyph");
    await settled(page);
    const panel = await page.$eval(".kanji-panel", (p) => ({
      literal: p.querySelector(".literal").textContent,
      rows: [...p.querySelectorAll("dt")].map((dt) => dt.textContent + ": " + dt.nextElementSibling.textContent),
    }));
    assert.deepEqual(panel, { literal: "日", rows: [
      "Strokes: 4", "Radical: \u2f47 (72)", "Grade: j\u014dy\u014d, taught in grade 1",
      "JLPT: old level 4 of 4, the easiest", "Frequency: the 1st most used in newspapers", "On: ニチ、ジツ",
      "Kun: ひ、-び、-か", "Meanings: day, sun, Japan"] });
    assert.equal(new URL(page.url()).search, "?q=%E6%97%A5&c=1");
    // The stroke order is drawn in the stroke-order font the server serves.
    assert.equal(await page.$eval(".stroke-glyph", (g) => g.textContent), "日");
    assert.ok(await page.evaluate(() => document.fonts.check("16px KanjiStrokeOrders", "日")));
    await page.waitForFunction(() => document.querySelector(".headword a[data-meanings]"));
    const named = await page.$eval(".headword a[data-meanings]", (a) => a.getAttribute("aria-label"));
    assert.match(named, /^(日, day, sun, Japan|本, book, present, main): headwords that contain it$/);
    await page.close();
  });

  test("labels are the dictionary's codes, in words; other words in parentheses are the gloss's", async () => {
    const dir = path.join(work, "labels");
    fs.mkdirSync(dir);
    fs.writeFileSync(path.join(dir, "EDICT"), eucJp(
      "あんま /(adv) (col) (not) very/(not) much/\n" +
      "空 [そら] /(n) (1) sky/(n) (2) (from) memory/(by) heart/\n" +
      "田中 [たなか] /Tanaka (s,p)/\n" +
      "零 [ゼロ] /(n) (1) zero/(uk) nought/(1000) a (P) mark/(10000) b/\n" +
      "話す [はなす] /(v5s,vt) to speak/(P)/\n"));
    const own = await serve(dir, ["--stroke-font", path.join(dir, "no-such-font.ttf")]);
    const page = await browser.newPage();
    const senses = async (q) => {
      await page.goto(own + "/?q=" + encodeURIComponent(q));
      await settled(page);
      return page.$eval("article.entry", (e) => [...e.querySelectorAll(".sense, ol.senses > li")].map((s) => ({
        tags: [...s.querySelectorAll(".tag")].map((t) => t.textContent + " = " + t.title),
        text: s.textContent,
      })));
    };
    assert.deepEqual(await senses("あんま"), [{
      tags: ["adverb = adv", "colloquial = col"],
      text: "adverb colloquial (not) very; (not) much",
    }]);
    assert.deepEqual(await senses("空"), [
      { tags: ["noun = n"], text: "noun sky" },
      { tags: [], text: "(from) memory; (by) heart" },
    ]);
    assert.deepEqual(await senses("話す"), [{
      tags: ["Godan verb in -su = v5s", "transitive = vt"],
      text: "Godan verb in -su transitive to speak",
    }]);
    // A name's codes after it are its labels; labels between glosses are
    // their gloss's; four digits number a sense, five do not; "(P)" in a
    // gloss is its text.
    assert.deepEqual(await senses("田中"), [{
      tags: ["surname = s", "place name = p"],
      text: "surname place name Tanaka",
    }]);
    assert.deepEqual(await senses("零"), [
      { tags: ["noun = n", "usually written in kana = uk"], text: "noun zero; usually written in kana nought" },
      { tags: [], text: "a (P) mark; (10000) b" },
    ]);
    // Without the stroke-order font, the panel says how to get it and
    // shows the rest.
    await page.goto(own + "/?q=" + encodeURIComponent("空"));
    await page.waitForSelector(".kanji-panel");
    await page.waitForSelector(".strokes.missing");
    assert.match(await page.$eval(".strokes", (f) => f.textContent), /install the package fonts-kanjistrokeorders/);
    await page.close();
  });

  test("a pasted text read with the readings of its words", async () => {
    const page = await open("/");
    // 180 characters, more than a look-up takes: read as a text.
    const text = "私は猫が好きです。".repeat(20);
    await page.click("#q");
    await page.evaluate((t) => { document.getElementById("q").value = t; }, text);
    await page.keyboard.press("Enter");
    await page.waitForSelector(".reading-text");
    await settled(page);
    assert.equal(await page.$eval("#reader", (r) => r.hidden), false);
    assert.equal(await page.$eval("#text", (t) => t.value), text);
    const read = await page.$eval(".reading-text", (p) => ({
      text: [...p.childNodes].map((n) => {
        const copy = n.cloneNode(true);
        if (copy.querySelectorAll) for (const rt of copy.querySelectorAll("rt")) rt.remove();
        return copy.textContent;
      }).join(""),
      rubies: [...p.querySelectorAll("ruby")].map((r) => r.querySelector("rt").textContent),
      unknown: [...p.querySelectorAll(".unknown")].map((u) => u.textContent),
    }));
    assert.equal(read.text, text, "every character of the text, in order");
    assert.equal(read.rubies.length, 60);
    assert.deepEqual(read.rubies.slice(0, 3), ["わたし", "ねこ", "す"]);
    assert.equal(read.unknown[0], "です。");
    assert.match(await status(page), /^100 words read; 20 pieces the dictionary lacks, in grey\. /);
    // A word pressed shows its entries in a panel beside it.
    await page.click(".reading-text a.word:nth-of-type(3)");
    await page.waitForSelector(".word-panel article.entry");
    assert.equal(await page.$eval(".word-panel h2", (h) => h.textContent), "Kanji: 猫 — 1 entry");
    // Or typed in the text box and read with Ctrl+Enter; an inflected word
    // is read as it stands and linked to its dictionary form.
    await page.click("#text", { clickCount: 3 });
    await page.keyboard.press("Backspace");
    await page.keyboard.type("猫を食べさせた");
    await page.keyboard.down("Control");
    await page.keyboard.press("Enter");
    await page.keyboard.up("Control");
    await page.waitForFunction(() => document.querySelectorAll(".reading-text ruby").length === 2);
    const words = await page.$$eval(".reading-text a.word", (all) => all.map((a) => a.title + ": " + a.textContent));
    assert.deepEqual(words, ["猫: 猫ねこ", "causative, past of 食べる: 食たべさせた"]);
    // The reading stands over the kanji alone.
    assert.deepEqual(await page.$$eval(".reading-text ruby", (all) => all.map((r) => r.textContent)),
                     ["猫ねこ", "食た"]);
    assert.equal(await page.title(), "Read a text — LOOKIX");
    await page.close();
  });

  test("a text's words each marked apart, a word's entries beside it at 390 pixels", async () => {
    const page = await open("/", 390);
    await page.click("#read-text");
    await page.click("#text");
    await page.keyboard.type("私は今日猫を見ました。私は猫が好きです。");
    await page.click("#read");
    await page.waitForSelector(".reading-text a.word");
    await settled(page);
    // Each word its own underline: the lines of two words side by side
    // do not meet.
    const gaps = await page.$$eval(".reading-text a.word", (all) => {
      const out = [];
      for (let i = 1; i < all.length; ++i) {
        const a = all[i - 1].getBoundingClientRect(), b = all[i].getBoundingClientRect();
        if (Math.abs(a.bottom - b.bottom) < 1 && all[i - 1].nextSibling === all[i])
          out.push(b.left - a.right);
      }
      return out;
    });
    assert.ok(gaps.length > 0 && gaps.every((g) => g >= 2), "gaps between words: " + gaps);
    assert.deepEqual(await page.$$eval(".reading-text a.word", (all) => all.slice(0, 6).map((a) => a.title)),
                     ["私", "は", "今日", "猫", "見る", "私"].map((k, i) => i === 4 ? "polite, past of 見る" : k));
    // The last word on the right pressed: its panel opens under it, inside
    // the window, and Escape closes it.
    const words = await page.$$(".reading-text a.word");
    let right = words[0], most = -1;
    for (const w of words) {
      const r = await w.boundingBox();
      if (r.x + r.width > most) { most = r.x + r.width; right = w; }
    }
    await right.click();
    await page.waitForSelector(".word-panel article.entry");
    const [panel, word] = await page.evaluate(() => [
      document.querySelector(".word-panel").getBoundingClientRect().toJSON(),
      document.querySelector(".reading-text a.word[aria-current]").getBoundingClientRect().toJSON()]);
    assert.ok(panel.left >= 0 && panel.right <= 390, "inside the window: " + JSON.stringify(panel));
    assert.ok(panel.top >= word.bottom && panel.top - word.bottom < 24, "just under the word");
    assert.equal(await page.$eval(".word-panel", (p) => p.getAttribute("role")), "dialog");
    assert.deepEqual(await seriousViolations(page), []);
    const wide = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(wide <= 390, "nothing overflows: " + wide);
    await page.keyboard.press("Escape");
    assert.equal(await page.$(".word-panel"), null);
    await page.close();
  });

  test("without MeCab's dictionary the page says the words are the longest matches", async () => {
    const dir = path.join(work, "no-mecab");
    fs.mkdirSync(dir);
    fs.copyFileSync(path.join(source, "data/sample.edict"), path.join(dir, "EDICT"));
    const own = await serve(dir, ["--mecab-dict", path.join(dir, "no-such-dictionary")]);
    const page = await browser.newPage();
    await page.goto(own + "/");
    await page.click("#read-text");
    await page.click("#text");
    await page.keyboard.type("私は猫が好きです");
    await page.click("#read");
    await page.waitForSelector(".reading-text a.word");
    assert.match(await page.$eval("#results .note", (n) => n.textContent),
                 /^the words are the dictionary's longest matches, not read by MeCab: MeCab cannot be started: /);
    await page.close();
  });

  test("a word list kept in the browser, to take to flashcards", async () => {
    const page = await open("/?q=water");
    await page.evaluate(() => localStorage.clear());
    await page.reload();
    await settled(page);
    assert.equal(await page.$eval("#saved", (b) => b.textContent), "Word list (0)");
    await page.click("article.entry .save");
    assert.equal(await page.$eval("article.entry .save", (b) => b.getAttribute("aria-pressed")), "true");
    await typeQuery(page, "食べる");
    await page.click("article.entry .save");
    // Kept across a reload, in the order saved.
    await page.reload();
    await settled(page);
    assert.equal(await page.$eval("#saved", (b) => b.textContent), "Word list (2)");
    await page.click("#saved");
    assert.deepEqual(await seriousViolations(page), []);
    const listed = await page.$$eval(".saved-list li", (all) => all.map((li) => li.textContent));
    assert.deepEqual(listed, [
      "水 [みず] [noun] water Remove",
      "食べる [たべる] (1) [Ichidan verb, transitive] to eat (2) [Ichidan verb, transitive] to live on (e.g. a salary); to subsist on Remove",
    ]);
    // The files as the buttons download them.
    const downloads = fs.mkdtempSync(path.join(work, "downloads-"));
    const cdp = await page.createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
    const downloaded = async (button, name) => {
      await page.click(button);
      const file = path.join(downloads, name);
      for (let i = 0; i < 100 && !fs.existsSync(file); ++i) await new Promise((r) => setTimeout(r, 50));
      return fs.readFileSync(file, "utf8");
    };
    const exported = [await downloaded(".export button:nth-of-type(1)", "lookix-words.txt"),
                      await downloaded(".export button:nth-of-type(2)", "lookix-words.csv")];
    assert.equal(exported[0],
      "#separator:tab\n#html:false\n#columns:Front\tBack\n" +
      "水 [みず]\t[noun] water\n" +
      "食べる [たべる]\t(1) [Ichidan verb, transitive] to eat (2) [Ichidan verb, transitive] to live on (e.g. a salary); to subsist on\n");
    // No header row to become a card; a byte order mark for spreadsheets.
    assert.equal(exported[1],
      "\ufeff水 [みず],[noun] water\r\n" +
      "食べる [たべる],\"(1) [Ichidan verb, transitive] to eat (2) [Ichidan verb, transitive] to live on (e.g. a salary); to subsist on\"\r\n");
    await page.click(".saved-list .remove");
    assert.deepEqual(await page.$$eval(".saved-list li a", (all) => all.map((a) => a.textContent)), ["食べる"]);
    assert.equal(await page.$eval("#saved", (b) => b.textContent), "Word list (1)");
    await page.evaluate(() => localStorage.clear());
    await page.close();
  });

  test("one Tab stop a headword, arrow keys among its kanji", async () => {
    const page = await open("/?q=%E6%97%A5%E6%9C%AC&c=1");
    const stops = await page.$$eval(
      "#results [tabindex='0'], #results a:not([tabindex]), #results button:not(.save)", (all) => all.length);
    const headwords = await page.$$eval("#results .headword", (all) => all.filter((h) => h.querySelector("a")).length);
    assert.equal(stops, headwords);
    await page.focus("#results .headword a");
    await page.keyboard.press("ArrowRight");
    assert.equal(await page.evaluate(() => document.activeElement.textContent), "本");
    assert.equal(await page.evaluate(() => document.activeElement.tabIndex), 0);
    await page.keyboard.press("ArrowLeft");
    assert.equal(await page.evaluate(() => document.activeElement.textContent), "日");
    // "/" comes back to the box; focus is always drawn.
    await page.keyboard.press("/");
    assert.equal(await page.evaluate(() => document.activeElement.id), "q");
    await page.keyboard.press("Tab");
    const outline = await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
    assert.notEqual(outline, "none");
    await page.close();
  });

  test("a heading, a label and a word of guidance; targets to tap on a phone", async () => {
    const page = await open("/", 390);
    assert.equal(await page.$eval("h1", (h) => h.textContent.trim()), "LOOKIX Japanese–English dictionary");
    assert.equal(await page.$eval("label[for=q]", (l) => l.textContent), "Look up a word");
    assert.match(await page.$eval("#hint", (h) => h.textContent), /English, kana, kanji or romaji/);
    assert.equal(await page.$eval("#hint", (h) => h.hidden), false);
    await typeQuery(page, "日本");
    await page.goto(base + "/?q=" + encodeURIComponent("私は猫"));
    await settled(page);
    const small = await page.evaluate(() => {
      const out = [];
      for (const e of document.querySelectorAll("#c, .headword a, .sentence a.word, button, #q")) {
        if (!e.checkVisibility()) continue;
        const r = e.getBoundingClientRect();
        if (r.width < 24 || r.height < 24) out.push(e.id || e.textContent + " " + r.width + "×" + r.height);
      }
      return out;
    });
    assert.deepEqual(small, []);
    const wide = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(wide <= 390, "nothing overflows: " + wide);
    await page.close();
  });
});

describe("access", () => {
  const pages = [
    ["the empty page", "/"],
    ["a page of results", "/?q=" + encodeURIComponent("食べる")],
    ["a sentence", "/?q=" + encodeURIComponent("私は猫が好き")],
    ["a kanji", "/?q=%E6%9C%AC&c=1"],
    ["a text read", "/?q=" + encodeURIComponent("私は猫が好きです。".repeat(20))],
  ];
  for (const [name, where] of pages) {
    for (const width of [1024, 390]) {
      test(`${name}, ${width} pixels wide: no serious or critical violation`, async () => {
        const page = await open(where, width);
        assert.deepEqual(await seriousViolations(page), []);
        await page.close();
      });
    }
  }
});
