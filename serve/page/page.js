// The look-up page: asks /api/lookup and lays the lines out. Dictionary
// text goes into the page as text, never as markup.
"use strict";

const box = document.getElementById("q");
const containsBox = document.getElementById("c");
const statusLine = document.getElementById("status");
const results = document.getElementById("results");
let asked = 0; // the latest request; older answers are dropped
let pause = null;

function el(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

function isKanji(ch) {
  const c = ch.codePointAt(0);
  return (c >= 0x4e00 && c <= 0x9fff) || (c >= 0x3400 && c <= 0x4dbf) ||
         (c >= 0xf900 && c <= 0xfaff);
}

function pageUrl(q, contains) {
  return "/?q=" + encodeURIComponent(q) + (contains ? "&c=1" : "");
}

// The headword, each kanji a link to the headwords that contain it.
function headword(text) {
  const h = el("span", "headword");
  for (const ch of text) {
    if (isKanji(ch)) {
      const a = el("a", "", ch);
      a.href = pageUrl(ch, true);
      a.title = "headwords that contain " + ch;
      a.addEventListener("click", (ev) => {
        ev.preventDefault();
        go(ch, true, true);
      });
      h.append(a);
    } else {
      h.append(ch);
    }
  }
  return h;
}

// Text with every whole-word occurrence of `word` marked.
function marked(text, word) {
  const span = el("span");
  if (!word) {
    span.textContent = text;
    return span;
  }
  const lower = text.toLowerCase();
  let at = 0;
  const isLetter = (c) => c !== undefined && /[a-z]/.test(c);
  for (let i = lower.indexOf(word); i >= 0; i = lower.indexOf(word, i + 1)) {
    if (isLetter(lower[i - 1]) || isLetter(lower[i + word.length])) continue;
    span.append(text.slice(at, i), el("mark", "", text.slice(i, i + word.length)));
    at = i + word.length;
  }
  span.append(text.slice(at));
  return span;
}

// A gloss: its leading parenthesised markers as labels, then its text.
function gloss(text, word) {
  const li = el("li");
  let rest = text;
  for (let m = rest.match(/^\(([^()]{1,24})\)\s*/); m; m = rest.match(/^\(([^()]{1,24})\)\s*/)) {
    li.append(el("span", "tag", m[1]));
    rest = rest.slice(m[0].length);
  }
  li.append(marked(rest, word));
  return li;
}

function entry(r, word) {
  const art = el("article", "entry");
  const head = el("div", "head");
  head.append(headword(r.headword));
  if (r.reading) head.append(el("span", "reading", r.reading));
  if (r.common) head.append(el("span", "common", "common"));
  art.append(head);
  const ol = el("ol", "glosses");
  for (const g of r.glosses) ol.append(gloss(g, word));
  art.append(ol);
  return art;
}

const kindNames = { english: "English", kanji: "Kanji", kana: "Kana", word: "Word" };

// The line over a search's entries: "Kana: ねこ — 3 lines", or for a
// dictionary form "食べた: past of 食べる — 1 line".
function title(s, query, text) {
  let t = s.as === "deinflected"
    ? (text || query) + ": " + s.via.join(", ") + " of " + s.key
    : kindNames[s.as] + ": " + s.key;
  t += " \u2014 ";
  if (s.total === 0) {
    t += "nothing found" + (s.not_indexed ? " (" + s.not_indexed + ")" : "");
  } else if (s.results.length < s.total) {
    t += "first " + s.results.length + " of " + s.total;
  } else {
    t += s.total + (s.total === 1 ? " line" : " lines");
  }
  return t;
}

function section(answer, index, text) {
  const s = answer.searches[index];
  const sec = el("section", "search");
  sec.append(el("h2", "", title(s, answer.query, text)));
  const word = s.as === "english" ? s.key.toLowerCase() : "";
  const list = el("div", "entries");
  for (const r of s.results) list.append(entry(r, word));
  sec.append(list);
  if (s.results.length < s.total) sec.append(moreButton(answer.query, index, s, list, word));
  return sec;
}

// A sentence cut into its words: each word found a link that shows its
// entries below, the first word's shown at first.
function sentence(answer, splitIndex) {
  const split = answer.searches[splitIndex];
  const wrap = el("section", "split");
  const line = el("p", "sentence");
  const below = el("div");
  const sectionOf = {};
  answer.searches.forEach((s, i) => {
    if (i > splitIndex && !(s.key in sectionOf)) sectionOf[s.key] = i;
  });
  const links = [];
  const showWord = (w, link) => {
    below.replaceChildren(section(answer, sectionOf[w.key], w.text));
    for (const l of links) l.removeAttribute("aria-current");
    link.setAttribute("aria-current", "true");
  };
  let first = null;
  for (const w of split.words) {
    if (!w.key || !(w.key in sectionOf)) {
      line.append(el("span", "unknown", w.text));
      continue;
    }
    const a = el("a", "word", w.text);
    a.href = pageUrl(w.key, false);
    a.title = w.via ? w.via.join(", ") + " of " + w.key : w.key;
    a.addEventListener("click", (ev) => {
      ev.preventDefault();
      showWord(w, a);
    });
    links.push(a);
    line.append(a);
    if (!first) first = [w, a];
  }
  wrap.append(el("h2", "", "The words of \u201c" + split.key + "\u201d"), line, below);
  if (first) showWord(first[0], first[1]);
  return wrap;
}

function show(answer) {
  results.replaceChildren();
  let total = 0;
  const splitIndex = answer.searches.findIndex((s) => s.as === "split");
  // A search that found nothing is shown only when none found anything:
  // "neko" is romaji, not an English word.
  const before = splitIndex < 0 ? answer.searches : answer.searches.slice(0, splitIndex);
  const found = before.filter((s) => s.total > 0);
  for (const s of found) total += s.total;
  const shown = found.length > 0 || splitIndex >= 0 ? found : before;
  for (const s of shown) results.append(section(answer, answer.searches.indexOf(s)));
  if (splitIndex >= 0) results.append(sentence(answer, splitIndex));
  statusLine.className = "";
  if (splitIndex >= 0 && total === 0) {
    const words = answer.searches[splitIndex].words.filter((w) => w.key).length;
    statusLine.textContent = words + (words === 1 ? " word found." : " words found.");
  } else {
    statusLine.textContent = total === 0
      ? "Nothing found for \u201c" + answer.query + "\u201d."
      : total + (total === 1 ? " line found." : " lines found.");
  }
}

// A button that fetches the next page of search `index` of `query` and
// puts its entries after those shown.
function moreButton(query, index, s, list, word) {
  const button = el("button", "more", "Show more");
  let shown = s.results.length;
  const contains = containsBox.checked;
  button.type = "button";
  button.addEventListener("click", async () => {
    const mine = asked;
    button.disabled = true;
    let body;
    try {
      const res = await fetch("/api/lookup?q=" + encodeURIComponent(query) +
                              (contains ? "&contains=1" : "") + "&start=" + shown);
      body = await res.json();
    } catch (e) {
      button.disabled = false;
      return;
    }
    if (mine !== asked) return;
    const next = body.searches && body.searches[index];
    if (!next) return;
    for (const r of next.results) list.append(entry(r, word));
    shown += next.results.length;
    if (shown >= next.total || next.results.length === 0) button.remove();
    else button.disabled = false;
  });
  return button;
}

// What KANJIDIC says of the kanji of `chars` (at most 32): a map from each
// kanji to its record, or null with the reason when there is no KANJIDIC.
async function kanjiDetails(chars) {
  const res = await fetch("/api/kanji?c=" + encodeURIComponent(chars));
  const body = await res.json().catch(() => ({}));
  if (res.status === 503) return { missing: body.error || "no KANJIDIC" };
  const byLiteral = new Map();
  for (const k of body.kanji || []) byLiteral.set(k.literal, k);
  return { byLiteral };
}

// Each kanji of the headwords shown gets its meanings as its title.
async function titleKanji(mine) {
  const links = [...results.querySelectorAll(".headword a")];
  const chars = [...new Set(links.map((a) => a.textContent))];
  for (let i = 0; i < chars.length; i += 32) {
    let details;
    try {
      details = await kanjiDetails(chars.slice(i, i + 32).join(""));
    } catch (e) {
      return;
    }
    if (mine !== asked || !details.byLiteral) return;
    for (const a of links) {
      const k = details.byLiteral.get(a.textContent);
      if (!k || !k.meanings) continue;
      a.title = k.meanings.join(", ") + " \u2014 headwords that contain " + a.textContent;
      a.dataset.meanings = k.meanings.join(", ");
    }
  }
}

// The panel of one kanji: the kanji large, its strokes, grade and JLPT
// level, its readings and its meanings.
function kanjiPanel(k) {
  const panel = el("section", "kanji-panel");
  panel.setAttribute("aria-label", "The kanji " + k.literal);
  const big = el("div", "literal", k.literal);
  big.lang = "ja";
  panel.append(big);
  const dl = el("dl");
  const row = (name, value) => {
    if (value === undefined || value === "") return;
    dl.append(el("dt", "", name), el("dd", "", String(value)));
  };
  row("Strokes", k.strokes);
  row("Grade", k.grade);
  row("JLPT", k.jlpt === undefined ? undefined : "level " + k.jlpt + " (of the old four)");
  row("On", (k.on || []).join("\u3001"));
  row("Kun", (k.kun || []).join("\u3001"));
  row("Nanori", (k.nanori || []).join("\u3001"));
  row("Meanings", (k.meanings || []).join(", "));
  panel.append(dl);
  return panel;
}

async function showKanjiPanel(q, mine) {
  let details;
  try {
    details = await kanjiDetails(q);
  } catch (e) {
    return;
  }
  if (mine !== asked) return;
  let panel;
  if (details.missing) {
    panel = el("p", "kanji-panel missing",
               "Kanji details need KANJIDIC: install the kanjidic package.");
  } else if (details.byLiteral.has(q)) {
    panel = kanjiPanel(details.byLiteral.get(q));
  } else {
    return;
  }
  results.prepend(panel);
}

async function search(q, contains) {
  const mine = ++asked;
  if (!q) {
    results.replaceChildren();
    statusLine.textContent = "";
    return;
  }
  let res;
  try {
    res = await fetch("/api/lookup?q=" + encodeURIComponent(q) + (contains ? "&contains=1" : ""));
  } catch (e) {
    if (mine === asked) fail("The server cannot be reached.");
    return;
  }
  const body = await res.json().catch(() => ({}));
  if (mine !== asked) return;
  if (res.status === 503) {
    fail("The index files are being rebuilt; try again in a moment.");
  } else if (!res.ok) {
    fail(body.error || "The look-up failed (" + res.status + ").");
  } else {
    show(body);
    if (contains && [...q].length === 1 && isKanji(q)) showKanjiPanel(q, mine);
    titleKanji(mine);
  }
}

function fail(message) {
  results.replaceChildren();
  statusLine.className = "error";
  statusLine.textContent = message;
}

// Looks q up and puts it in the address, so that a reload, a link and the
// Back button give the same page. A new entry on Enter and on a click,
// the same one while typing.
function go(q, contains, newEntry) {
  box.value = q;
  containsBox.checked = contains;
  const url = q ? pageUrl(q, contains) : "/";
  if (newEntry) history.pushState(null, "", url);
  else history.replaceState(null, "", url);
  search(q, contains);
}

function fromAddress() {
  const params = new URLSearchParams(location.search);
  const q = params.get("q") || "";
  const c = params.get("c") === "1";
  box.value = q;
  containsBox.checked = c;
  search(q, c);
}

box.addEventListener("input", () => {
  clearTimeout(pause);
  pause = setTimeout(() => go(box.value.trim(), containsBox.checked, false), 250);
});
containsBox.addEventListener("change", () => go(box.value.trim(), containsBox.checked, true));
document.getElementById("search").addEventListener("submit", (ev) => {
  ev.preventDefault();
  clearTimeout(pause);
  go(box.value.trim(), containsBox.checked, true);
});
window.addEventListener("popstate", fromAddress);
fromAddress();
box.focus();
