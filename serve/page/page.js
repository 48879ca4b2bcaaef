// The look-up page: asks /api/lookup (and /api/kanji) and lays the answers
// out. Dictionary text goes into the page as text, never as markup.
"use strict";

const box = document.getElementById("q");
const containsBox = document.getElementById("c");
const statusLine = document.getElementById("status");
const results = document.getElementById("results");
const hint = document.getElementById("hint");
const reader = document.getElementById("reader");
const textBox = document.getElementById("text");
const readerButton = document.getElementById("read-text");
const savedButton = document.getElementById("saved");

// What the server refuses, refused here first, with the reason.
const MAX_QUERY_BYTES = 256;
// A pause in typing long enough to read the answer: the search counts as
// one a person made, and gets an entry of its own in the history.
const READ_PAUSE_MS = 1500;
const TYPING_PAUSE_MS = 250;

let asked = 0;         // the latest request; older answers are dropped
let typingTimer = null;
let readTimer = null;
let retryTimer = null;
let retryDelay = 0;    // ms before the next try of a request that failed
let composing = false; // an input method is composing

function el(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

// Japanese text, so that it is read with a Japanese voice and drawn with
// Japanese glyphs.
function ja(node) {
  node.lang = "ja";
  return node;
}

function jaText(text) {
  return ja(el("span", "", text));
}

function isKanji(ch) {
  const c = ch.codePointAt(0);
  return (c >= 0x4e00 && c <= 0x9fff) || (c >= 0x3400 && c <= 0x4dbf) ||
         (c >= 0xf900 && c <= 0xfaff);
}

function isJapanese(text) {
  return /[\u3000-\u30ff\u3400-\u9fff\uf900-\ufaff\uff66-\uff9f]/.test(text);
}

// Text that may hold Japanese: in a span of its own language when it does.
function mixed(text) {
  return isJapanese(text) ? jaText(text) : document.createTextNode(text);
}

// Text of English words with Japanese among them ("noun taking the
// genitive の"): each run of Japanese in a span of its own language.
function mixedRuns(text) {
  const runs = text.split(/([\u3000-\u30ff\u3400-\u9fff\uf900-\ufaff\uff66-\uff9f]+)/);
  return runs.filter((r) => r !== "").map(mixed);
}

function pageUrl(q, contains) {
  return q ? "/?q=" + encodeURIComponent(q) + (contains ? "&c=1" : "") : "/";
}

function plural(n, one, many) {
  return n + " " + (n === 1 ? one : many);
}

// --- entries ---------------------------------------------------------------

// The kanji of a headword, each a link to the headwords that contain it;
// together one Tab stop, the arrow keys moving among them.
function kanjiLinks(h, text) {
  const links = [];
  for (const ch of text) {
    if (!isKanji(ch)) {
      h.append(ch);
      continue;
    }
    const a = el("a", "", ch);
    a.href = pageUrl(ch, true);
    a.title = "headwords that contain " + ch;
    a.setAttribute("aria-label", ch + ": headwords that contain it");
    a.tabIndex = links.length === 0 ? 0 : -1;
    a.addEventListener("click", (ev) => {
      ev.preventDefault();
      go(ch, true, "commit");
    });
    links.push(a);
    h.append(a);
  }
  h.addEventListener("keydown", (ev) => {
    const at = links.indexOf(document.activeElement);
    if (at < 0) return;
    const step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[ev.key];
    let to = step === undefined ? -1 : at + step;
    if (ev.key === "Home") to = 0;
    if (ev.key === "End") to = links.length - 1;
    if (to < 0 || to >= links.length) return;
    ev.preventDefault();
    links[at].tabIndex = -1;
    links[to].tabIndex = 0;
    links[to].focus();
  });
}

// The headword, with its reading as ruby over it when it has one.
function headword(r) {
  if (!r.reading) {
    const h = ja(el("span", "headword"));
    kanjiLinks(h, r.headword);
    return h;
  }
  const ruby = ja(el("ruby", "headword"));
  kanjiLinks(ruby, r.headword);
  ruby.append(el("rt", "", r.reading));
  return ruby;
}

// Text with every whole-word occurrence of `word` marked.
function marked(text, word) {
  const span = el("span");
  if (!word) {
    span.append(mixed(text));
    return span;
  }
  const lower = text.toLowerCase();
  let at = 0;
  const isLetter = (c) => c !== undefined && /[a-z]/.test(c);
  for (let i = lower.indexOf(word); i >= 0; i = lower.indexOf(word, i + 1)) {
    if (isLetter(lower[i - 1]) || isLetter(lower[i + word.length])) continue;
    span.append(mixed(text.slice(at, i)), el("mark", "", text.slice(i, i + word.length)));
    at = i + word.length;
  }
  span.append(mixed(text.slice(at)));
  return span;
}

// A label in its words; its code, as the dictionary writes it, is its
// title.
function tag(label) {
  const t = el("span", "tag");
  t.append(...mixedRuns(label.words));
  t.title = label.code;
  return t;
}

// The codes of a sense's labels, to tell whether they change.
function labelCodes(sense) {
  return (sense ? sense.labels : []).map((l) => l.code).join(",");
}

// A sense as the server sends it, taken apart: its labels, unless the
// sense before had the same (as the command line shows them, where they
// change), then its glosses, each with its own labels.
function senseBody(target, sense, word, before) {
  if (!before || labelCodes(before) !== labelCodes(sense)) {
    for (const l of sense.labels) target.append(tag(l), " ");
  }
  sense.glosses.forEach((g, i) => {
    if (i > 0) target.append("; ");
    for (const l of g.labels) target.append(tag(l), " ");
    target.append(marked(g.text, word));
  });
}

function entry(r, word) {
  const art = el("article", "entry");
  const head = el("div", "head");
  head.append(headword(r));
  if (r.common) head.append(el("span", "common", "common"));
  head.append(saveButton(r));
  art.append(head);
  const all = r.senses || [];
  if (all.length === 1) {
    const p = el("p", "sense");
    senseBody(p, all[0], word);
    art.append(p);
  } else {
    const ol = el("ol", "senses");
    all.forEach((s, i) => {
      const li = el("li");
      li.value = i + 1;
      senseBody(li, s, word, all[i - 1]);
      ol.append(li);
    });
    art.append(ol);
  }
  return art;
}

// --- the word list ------------------------------------------------------------

// The words a reader keeps, in this browser: headword, reading and meaning,
// oldest first.
const SAVED_KEY = "lookix-saved-words";

function savedWords() {
  try {
    const list = JSON.parse(localStorage.getItem(SAVED_KEY) || "[]");
    return Array.isArray(list) ? list : [];
  } catch (e) {
    return [];
  }
}

function keepWords(list) {
  try {
    localStorage.setItem(SAVED_KEY, JSON.stringify(list));
  } catch (e) {
    say("The word list could not be kept: this browser does not let the page store it.", true);
  }
  savedCount();
}

function sameWord(a, b) {
  return a.headword === b.headword && (a.reading || "") === (b.reading || "");
}

// The meaning of an entry in one line, for a flashcard's back: its senses
// numbered, each with its labels in words, as a card is read alone
// ("[noun, colloquial] cat").
function meaningOf(r) {
  const all = r.senses || [];
  const labels = (list) => (list.length ? "[" + list.map((l) => l.words).join(", ") + "] " : "");
  const one = (s) => labels(s.labels) + s.glosses.map((g) => labels(g.labels) + g.text).join("; ");
  if (all.length === 1) return one(all[0]);
  return all.map((s, i) => "(" + (i + 1) + ") " + one(s)).join(" ");
}

function saveButton(r) {
  const b = el("button", "save");
  b.type = "button";
  const word = { headword: r.headword, reading: r.reading || "", meaning: meaningOf(r) };
  // One name, its state told by aria-pressed.
  b.setAttribute("aria-label", "Save " + r.headword + " in the word list");
  const draw = () => {
    const saved = savedWords().some((w) => sameWord(w, word));
    b.setAttribute("aria-pressed", String(saved));
    b.textContent = saved ? "\u2605 Saved" : "\u2606 Save";
    b.title = saved ? "In your word list: press to take it out" : "Keep this word in your word list";
  };
  b.addEventListener("click", () => {
    const list = savedWords();
    const at = list.findIndex((w) => sameWord(w, word));
    if (at >= 0) list.splice(at, 1);
    else list.push(word);
    keepWords(list);
    draw();
  });
  draw();
  return b;
}

function savedCount() {
  savedButton.textContent = "Word list (" + savedWords().length + ")";
}

// A field of a CSV line, quoted when it must be.
function csvField(text) {
  return /[",\r\n]/.test(text) ? "\"" + text.replace(/"/g, "\"\"") + "\"" : text;
}

// The word list as a file: the front of a card the headword and its
// reading, the back its meaning, sense by sense.
function exportText(list, how) {
  const front = (w) => w.headword + (w.reading ? " [" + w.reading + "]" : "");
  const back = (w) => w.meaning;
  if (how === "csv") {
    // No header row, which a flashcard program would make a card of; a
    // byte order mark, by which spreadsheets know the file is UTF-8.
    return "\ufeff" +
      list.map((w) => csvField(front(w)) + "," + csvField(back(w))).join("\r\n") + "\r\n";
  }
  // Tab-separated, with the header lines a flashcard program reads to
  // import it as it stands.
  const field = (t) => t.replace(/[\t\r\n]+/g, " ");
  return "#separator:tab\n#html:false\n#columns:Front\tBack\n" +
    list.map((w) => field(front(w)) + "\t" + field(back(w))).join("\n") + "\n";
}

function download(text, name, type) {
  const a = el("a");
  a.href = URL.createObjectURL(new Blob([text], { type }));
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}

function showSaved() {
  ++asked;
  setView("saved");
  const list = savedWords();
  const wrap = el("section", "saved-list");
  wrap.append(el("h2", "", "Your word list"));
  if (list.length === 0) {
    wrap.append(el("p", "hint",
      "No words yet: press \u2606 Save beside an entry to keep it here, then take the list to your flashcards."));
  } else {
    const bar = el("p", "export");
    const tsv = el("button", "more", "Download for Anki (tab-separated)");
    tsv.type = "button";
    tsv.addEventListener("click", () =>
      download(exportText(savedWords(), "tsv"), "lookix-words.txt", "text/plain;charset=utf-8"));
    const csv = el("button", "more", "Download as CSV");
    csv.type = "button";
    csv.addEventListener("click", () =>
      download(exportText(savedWords(), "csv"), "lookix-words.csv", "text/csv;charset=utf-8"));
    bar.append(tsv, " ", csv);
    const ul = el("ul", "words");
    for (const w of list) {
      const li = el("li");
      const a = ja(el("a", "", w.headword));
      a.href = pageUrl(w.headword, false);
      a.addEventListener("click", (ev) => {
        ev.preventDefault();
        go(w.headword, false, "commit");
      });
      li.append(a);
      if (w.reading) li.append(" ", jaText("[" + w.reading + "]"));
      li.append(" " + w.meaning + " ");
      const remove = el("button", "remove", "Remove");
      remove.type = "button";
      remove.setAttribute("aria-label", "Remove " + w.headword + " from the list");
      remove.addEventListener("click", () => {
        keepWords(savedWords().filter((x) => !sameWord(x, w)));
        showSaved();
      });
      li.append(remove);
      ul.append(li);
    }
    wrap.append(bar, ul);
  }
  results.replaceChildren(wrap);
  say(plural(list.length, "word", "words") + " in your list.");
  document.title = "Word list \u2014 LOOKIX";
}

// --- searches ----------------------------------------------------------------

// Why a search could find nothing, in plain words.
function plainWhy(why) {
  const plain = {
    "words of fewer than 3 letters are not indexed":
      "words of fewer than 3 letters can't be looked up",
    "it is one of the words that are never indexed":
      "it is too common a word to look up",
    "only words of the letters a to z are indexed":
      "only words of the letters a to z can be looked up",
    "none of its words is indexed": "none of its words can be looked up",
    "no index covers words that begin with this character":
      "no entry begins with this character",
    "it does not read as romaji": "it does not read as romaji",
  };
  if (plain[why]) return plain[why];
  const m = why.match(/^the character "(.*)" has no EUC-JP form/);
  if (m) return "the dictionary has no entry with the character " + m[1];
  return why;
}

const kindNames = {
  english: "English", kanji: "Kanji", kana: "Kana", word: "Word", headword: "Headword",
};

// The heading over a search's entries: "Kana: ねこ — 3 entries", or for a
// dictionary form "食べた: past of 食べる — 1 entry".
function title(s, query, text) {
  const h = el("h2");
  if (s.as === "deinflected") {
    h.append(mixed(text || query), ": " + s.via.join(", ") + " of ", jaText(s.key));
  } else if (s.rest) {
    h.append("Words that begin with ", mixed(s.key));
  } else {
    h.append(kindNames[s.as] + ": ", mixed(s.key));
  }
  let count;
  if (s.total === 0) {
    count = "nothing found" + (s.not_indexed ? " (" + plainWhy(s.not_indexed) + ")" : "");
  } else if (s.results.length < s.total) {
    count = "first " + s.results.length + " of " + plural(s.total, "entry", "entries");
  } else {
    count = plural(s.total, "entry", "entries");
  }
  h.append(" \u2014 " + count);
  return h;
}

function section(answer, index, text) {
  const s = answer.searches[index];
  const sec = el("section", "search");
  sec.append(title(s, answer.query, text));
  const word = s.as === "english" ? s.key.toLowerCase() : "";
  const list = el("div", "entries");
  for (const r of s.results) list.append(entry(r, word));
  sec.append(list);
  if (s.results.length < s.total) sec.append(moreButton(answer.query, index, s, list, word));
  return sec;
}

// A button that fetches the next page of search `index` of `query` and
// puts its entries after those shown.
function moreButton(query, index, s, list, word) {
  const button = el("button", "more", "Show more entries");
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
    titleKanji(mine);
    if (shown >= next.total || next.results.length === 0) button.remove();
    else button.disabled = false;
  });
  return button;
}

// A sentence cut into its words: each word found a link that shows its
// entries below, the first word's shown at first.
function sentence(answer, splitIndex) {
  const split = answer.searches[splitIndex];
  const wrap = el("section", "split");
  const line = ja(el("p", "sentence"));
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
    titleKanji(asked);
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
  const h = el("h2", "", "The words of \u201c");
  h.append(jaText(split.key), "\u201d");
  wrap.append(h, line, below);
  if (first) showWord(first[0], first[1]);
  return wrap;
}

// "Did you mean water?": the nearest words the dictionaries hold to a
// query that found nothing, each a link that looks it up.
function didYouMean(words) {
  const p = el("p", "suggestions", "Did you mean ");
  words.slice(0, 3).forEach((w, i, shown) => {
    if (i > 0) p.append(i + 1 === shown.length ? " or " : ", ");
    const a = el("a", "", w);
    if (isJapanese(w)) ja(a);
    a.href = pageUrl(w, false);
    a.addEventListener("click", (ev) => {
      ev.preventDefault();
      go(w, false, "commit");
    });
    p.append(a);
  });
  p.append("?");
  return p;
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
  say("");
  if (splitIndex >= 0 && total === 0) {
    const words = answer.searches[splitIndex].words.filter((w) => w.key).length;
    say(plural(words, "word", "words") + " found in ", false, quoted(answer.query), ".");
  } else if (total === 0) {
    say("Nothing found for ", false, quoted(answer.query), ".");
    if (answer.suggestions && answer.suggestions.length > 0) results.prepend(didYouMean(answer.suggestions));
  } else {
    say(plural(total, "entry", "entries") + " found.");
  }
  if (answer.missing && answer.missing.length > 0) {
    const parts = answer.missing.map((m) => m.part).join(", ");
    results.prepend(el("p", "missing-parts",
      "Part of the dictionaries could not be read, and its entries are not shown (" +
      parts + "): build the set again with build-dictionary-set."));
  }
}

// --- kanji -------------------------------------------------------------------

// What KANJIDIC says of the kanji of `chars` (at most 32): a map from each
// kanji to its record, or the reason when there is no KANJIDIC.
async function kanjiDetails(chars) {
  const res = await fetch("/api/kanji?c=" + encodeURIComponent(chars));
  const body = await res.json().catch(() => ({}));
  if (res.status === 503) return { missing: body.error || "no KANJIDIC" };
  const byLiteral = new Map();
  for (const k of body.kanji || []) byLiteral.set(k.literal, k);
  return { byLiteral };
}

// Each kanji of the headwords shown gets its meanings as its title and as
// part of its name.
async function titleKanji(mine) {
  const links = [...results.querySelectorAll(".headword a")].filter((a) => !a.dataset.meanings);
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
      const meanings = k.meanings.join(", ");
      a.title = meanings + " \u2014 headwords that contain " + a.textContent;
      a.setAttribute("aria-label", a.textContent + ", " + meanings + ": headwords that contain it");
      a.dataset.meanings = meanings;
    }
  }
}

// The stroke-order font, loaded once it is first needed; false when the
// server has none.
let strokeFont = null;
function strokeFontLoaded() {
  if (!strokeFont) {
    const face = new FontFace("KanjiStrokeOrders", "url(/font/stroke-order.ttf)");
    strokeFont = face.load().then((f) => {
      document.fonts.add(f);
      return true;
    }, () => false);
  }
  return strokeFont;
}

// The kanji drawn with its strokes numbered, or how to get the font.
function strokeOrder(literal) {
  const box = el("figure", "strokes");
  const caption = el("figcaption", "", "Stroke order");
  box.append(caption);
  strokeFontLoaded().then((ok) => {
    if (ok) {
      const k = ja(el("div", "stroke-glyph", literal));
      k.setAttribute("aria-hidden", "true");
      box.append(k);
    } else {
      box.classList.add("missing");
      caption.textContent = "Stroke order needs the stroke-order font: install the package " +
        "fonts-kanjistrokeorders where the server runs.";
    }
  });
  return box;
}

// The panel of one kanji: the kanji large and its stroke order, its
// strokes, radical, grade and JLPT level in words, its readings and its
// meanings.
function kanjiPanel(k) {
  const panel = el("section", "kanji-panel");
  panel.setAttribute("aria-label", "The kanji " + k.literal);
  panel.append(ja(el("div", "literal", k.literal)));
  panel.append(strokeOrder(k.literal));
  const dl = el("dl");
  const row = (name, value, japanese) => {
    if (value === undefined || value === "") return;
    const dd = el("dd", "", String(value));
    if (japanese) ja(dd);
    dl.append(el("dt", "", name), dd);
  };
  row("Strokes", k.strokes);
  // KANJIDIC's numbers in the server's words, as LOOKIX kanji says them.
  if (k.radical_words) {
    const dd = el("dd");
    dd.append(...mixedRuns(k.radical_words));
    dl.append(el("dt", "", "Radical"), dd);
  }
  row("Grade", k.grade_words);
  row("JLPT", k.jlpt_words);
  row("Frequency", k.frequency_words);
  row("On", (k.on || []).join("\u3001"), true);
  row("Kun", (k.kun || []).join("\u3001"), true);
  row("Nanori", (k.nanori || []).join("\u3001"), true);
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

// --- asking --------------------------------------------------------------------

// Puts a message in the status line: its parts in turn, a query among
// them as text of its own language.
function say(message, isError, ...more) {
  statusLine.className = isError ? "error" : "";
  statusLine.replaceChildren(message, ...more);
}

// “query”, in its language.
function quoted(q) {
  const span = el("span");
  span.append("\u201c", mixed(q), "\u201d");
  return span;
}

function busy(on) {
  if (on) results.setAttribute("aria-busy", "true");
  else results.removeAttribute("aria-busy");
}

function tooLong(q) {
  return new TextEncoder().encode(q).length > MAX_QUERY_BYTES;
}

async function search(q, contains) {
  if (tooLong(q)) {
    // Longer than a word or a sentence: read as a text, in the text's box.
    box.value = "";
    readText(q);
    return;
  }
  const mine = ++asked;
  clearTimeout(retryTimer);
  setView("search");
  document.title = q ? q + " \u2014 LOOKIX" : "LOOKIX";
  hint.hidden = q !== "";
  box.removeAttribute("aria-invalid");
  if (!q) {
    busy(false);
    results.replaceChildren();
    say("");
    return;
  }
  busy(true);
  say("Looking up ", false, quoted(q), "\u2026");
  let res;
  let body;
  try {
    res = await fetch("/api/lookup?q=" + encodeURIComponent(q) + (contains ? "&contains=1" : ""));
    body = await res.json();
  } catch (e) {
    if (mine === asked) tryAgain(q, contains, "The dictionary can't be reached");
    return;
  }
  if (mine !== asked) return;
  if (res.status === 503) {
    // Files that are not there say what to do; a build under way, to wait.
    const missing = typeof body.error === "string" && body.error.includes("missing");
    tryAgain(q, contains, missing ? body.error.charAt(0).toUpperCase() + body.error.slice(1)
                                  : "The dictionary is being rebuilt");
    return;
  }
  retryDelay = 0;
  busy(false);
  if (!res.ok) {
    say("That can't be looked up: " + (body.error || "the server said no (" + res.status + ")") + ".", true);
    return;
  }
  show(body);
  if ([...q].length === 1 && isKanji(q)) showKanjiPanel(q, mine);
  titleKanji(mine);
}

// --- reading a text --------------------------------------------------------------

// Which of the page's views shows: a search's entries, a text read, or the
// word list.
function setView(view) {
  reader.hidden = view !== "reader";
  hint.hidden = view !== "search" || box.value.trim() !== "";
  readerButton.setAttribute("aria-pressed", String(view === "reader"));
  savedButton.setAttribute("aria-pressed", String(view === "saved"));
}

function openReader() {
  ++asked;
  setView("reader");
  results.replaceChildren();
  say("");
  document.title = "Read a text \u2014 LOOKIX";
  textBox.focus();
}

// Kana and kanji: what a text the dictionary lacks is marked in.
function hasKanaOrKanji(text) {
  return /[\u3040-\u30ff\u3400-\u9fff\uf900-\ufaff]/.test(text);
}

// A word with its reading over the part that needs it: the kana it
// begins or ends with, which the reading spells the same, stand beside the
// ruby (食べました, たべました: 食 read た, then べました).
function furigana(text, reading) {
  const t = [...text];
  const r = [...reading];
  let head = 0;
  while (head < t.length - 1 && head < r.length - 1 && t[head] === r[head]) ++head;
  let tail = 0;
  while (tail < t.length - head - 1 && tail < r.length - head - 1 &&
         t[t.length - 1 - tail] === r[r.length - 1 - tail]) ++tail;
  const ruby = el("ruby");
  ruby.append(t.slice(head, t.length - tail).join(""),
              el("rt", "", r.slice(head, r.length - tail).join("")));
  const parts = [];
  if (head > 0) parts.push(t.slice(0, head).join(""));
  parts.push(ruby);
  if (tail > 0) parts.push(t.slice(t.length - tail).join(""));
  return parts;
}

async function readText(text) {
  const mine = ++asked;
  clearTimeout(retryTimer);
  setView("reader");
  textBox.value = text;
  document.title = "Read a text \u2014 LOOKIX";
  if (!text.trim()) {
    results.replaceChildren();
    say("Paste or type a Japanese text first.");
    return;
  }
  busy(true);
  say("Reading the text\u2026");
  let res;
  let body;
  try {
    res = await fetch("/api/text", {
      method: "POST",
      headers: { "Content-Type": "text/plain; charset=utf-8" },
      body: text,
    });
    body = await res.json();
  } catch (e) {
    if (mine === asked) {
      busy(false);
      say("The dictionary can't be reached: press Read again in a moment.", true);
    }
    return;
  }
  if (mine !== asked) return;
  busy(false);
  if (!res.ok) {
    say("That text can't be read: " + (body.error || "the server said no (" + res.status + ")") + ".", true);
    return;
  }
  showText(body);
}

// The text with a reading over each word that has kanji, each word a
// link to its entries, which open in a panel beside it; what the
// dictionary lacks is grey. Each word is marked apart, so that where one
// ends and the next begins shows.
function showText(body) {
  const para = ja(el("p", "reading-text"));
  const links = [];
  let found = 0;
  let unknown = 0;
  for (const w of body.words) {
    if (!w.key) {
      if (hasKanaOrKanji(w.text)) {
        const grey = el("span", "unknown");
        grey.append(...(w.reading ? furigana(w.text, w.reading) : [w.text]));
        para.append(grey);
        ++unknown;
      } else {
        para.append(w.text);
      }
      continue;
    }
    ++found;
    const a = el("a", "word");
    a.href = pageUrl(w.key, false);
    if (w.reading) {
      a.append(...furigana(w.text, w.reading));
    } else {
      a.append(w.text);
    }
    a.title = w.via ? w.via.join(", ") + " of " + w.key : w.key;
    a.addEventListener("click", (ev) => {
      ev.preventDefault();
      for (const l of links) l.removeAttribute("aria-current");
      a.setAttribute("aria-current", "true");
      showWordEntries(w, a);
    });
    links.push(a);
    para.append(a);
  }
  const shown = [para];
  if (body.longest_match) shown.unshift(el("p", "note", body.longest_match));
  results.replaceChildren(...shown);
  say(plural(found, "word", "words") + " read" +
      (unknown ? "; " + plural(unknown, "piece", "pieces") + " the dictionary lacks, in grey" : "") +
      ". Press a word for its entries.");
}

// The panel of a word's entries, beside the word and inside the window:
// below it, moved left as far as the window's edge asks.
function placePanel(panel, word) {
  const box = results.getBoundingClientRect();
  const at = word.getBoundingClientRect();
  const width = panel.offsetWidth;
  const room = document.documentElement.clientWidth;
  const left = Math.max(8, Math.min(at.left, room - width - 8));
  panel.style.left = (left - box.left) + "px";
  panel.style.top = (at.bottom - box.top + 6) + "px";
}

function closePanel() {
  const panel = results.querySelector(".word-panel");
  if (!panel) return;
  const word = results.querySelector(".reading-text a.word[aria-current]");
  panel.remove();
  if (word) {
    word.removeAttribute("aria-current");
    word.focus();
  }
}

async function showWordEntries(w, word) {
  const mine = asked;
  let body;
  try {
    const res = await fetch("/api/lookup?q=" + encodeURIComponent(w.key));
    body = await res.json();
  } catch (e) {
    return;
  }
  if (mine !== asked || !body.searches) return;
  const index = Math.max(0, body.searches.findIndex((s) => s.total > 0));
  let panel = results.querySelector(".word-panel");
  if (!panel) {
    panel = el("div", "word-panel");
    panel.setAttribute("role", "dialog");
    panel.tabIndex = -1;
    results.append(panel);
  }
  panel.setAttribute("aria-label", "Entries of " + w.text);
  const close = el("button", "close", "\u00d7");
  close.type = "button";
  close.setAttribute("aria-label", "Close the entries");
  close.addEventListener("click", closePanel);
  panel.replaceChildren(close, section(body, index, w.text));
  placePanel(panel, word);
  panel.focus({ preventScroll: true });
  panel.scrollIntoView({ block: "nearest" });
  titleKanji(mine);
}

// The answer could not come: the results shown stay, and the look-up is
// tried again on its own, each pause longer than the last.
function tryAgain(q, contains, why) {
  busy(false);
  retryDelay = Math.min(Math.max(retryDelay * 2, 1000), 30000);
  say(why + "; trying again in " + Math.round(retryDelay / 1000) + " s.", true);
  const mine = asked;
  retryTimer = setTimeout(() => {
    if (mine === asked) search(q, contains);
  }, retryDelay);
}

// --- history ---------------------------------------------------------------------

// The address follows the box. Typing keeps to one entry; a search a
// person made (Enter, a pause long enough to read, a click) is an entry of
// its own, and the next typing begins another.
function record(q, contains, how) {
  const url = pageUrl(q, contains);
  const here = location.pathname + location.search;
  const state = history.state;
  const made = how === "commit";
  if (url === here) {
    if (made && state && !state.made) history.replaceState({ made: true }, "", url);
    return;
  }
  if (state && state.made) history.pushState({ made }, "", url);
  else history.replaceState({ made }, "", url);
}

function go(q, contains, how) {
  clearTimeout(typingTimer);
  clearTimeout(readTimer);
  box.value = q;
  containsBox.checked = contains;
  // A text to read is too long for an address.
  if (!tooLong(q)) record(q, contains, how);
  search(q, contains);
  if (how === "type" && q && !tooLong(q)) readTimer = setTimeout(() => record(q, contains, "commit"), READ_PAUSE_MS);
}

function fromAddress() {
  clearTimeout(typingTimer);
  clearTimeout(readTimer);
  const params = new URLSearchParams(location.search);
  const q = (params.get("q") || "").trim();
  const c = params.get("c") === "1";
  box.value = q;
  containsBox.checked = c;
  if (!history.state) history.replaceState({ made: true }, "", location.href);
  search(q, c);
}

box.addEventListener("compositionstart", () => {
  composing = true;
  clearTimeout(typingTimer);
});
box.addEventListener("compositionend", () => {
  composing = false;
  typed();
});
box.addEventListener("input", (ev) => {
  if (composing || ev.isComposing) return;
  typed();
});

function typed() {
  clearTimeout(typingTimer);
  typingTimer = setTimeout(() => go(box.value.trim(), containsBox.checked, "type"), TYPING_PAUSE_MS);
}

containsBox.addEventListener("change", () => go(box.value.trim(), containsBox.checked, "commit"));
document.getElementById("search").addEventListener("submit", (ev) => {
  ev.preventDefault();
  if (composing) return;
  go(box.value.trim(), containsBox.checked, "commit");
});
document.addEventListener("keydown", (ev) => {
  if (ev.key === "Escape" && results.querySelector(".word-panel")) {
    closePanel();
    return;
  }
  const t = ev.target;
  const editing = t instanceof HTMLInputElement || t instanceof HTMLTextAreaElement || t.isContentEditable;
  if (ev.key === "/" && !editing && !ev.ctrlKey && !ev.metaKey && !ev.altKey) {
    ev.preventDefault();
    box.focus();
    box.select();
  }
});
readerButton.addEventListener("click", openReader);
savedButton.addEventListener("click", showSaved);
document.getElementById("read").addEventListener("click", () => readText(textBox.value));
textBox.addEventListener("keydown", (ev) => {
  // Ctrl+Enter reads, as a form's send does in a mail program.
  if (ev.key === "Enter" && (ev.ctrlKey || ev.metaKey)) {
    ev.preventDefault();
    readText(textBox.value);
  }
});
window.addEventListener("popstate", fromAddress);
savedCount();
fromAddress();
box.focus();
