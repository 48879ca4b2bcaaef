// The drawing pad: a kanji drawn by mouse, finger or pen, stroke by
// stroke, sent to /api/handwriting after each stroke; the kanji it may be
// come back as buttons, best first, and the one chosen goes into the search
// box at its caret and is looked up, as if typed. The page's own script
// (page.js) does the search: the pad only fills the box and sends the form.
"use strict";

(() => {
  const toggle = document.getElementById("draw");
  const pad = document.getElementById("pad");
  const canvas = document.getElementById("pad-canvas");
  const undoButton = document.getElementById("pad-undo");
  const clearButton = document.getElementById("pad-clear");
  const choices = document.getElementById("pad-candidates");
  const padStatus = document.getElementById("pad-status");
  const searchBox = document.getElementById("q");
  const form = document.getElementById("search");

  // The pad's own coordinates, whatever its size on the screen: the
  // server reads them against these.
  const SIDE = 300;
  // What the server takes at most.
  const MAX_STROKES = 64;
  const MAX_POINTS = 2048;
  // Points nearer than this to the last one add nothing to the shape.
  const MIN_STEP = 2;
  const CANDIDATES = 10;

  const strokes = [];  // each a list of [x, y], in the pad's coordinates
  let drawing = null;  // the stroke under way
  let pointer = null;  // the pointer drawing it
  let asked = 0;       // the latest recognition; older answers are dropped
  // Where the chosen kanji goes: the box's selection when the pad took over.
  let caret = null;

  const ink = canvas.getContext("2d");

  // The canvas as sharp as the screen is, drawn in the pad's coordinates.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    canvas.width = Math.round(SIDE * ratio);
    canvas.height = Math.round(SIDE * ratio);
    ink.setTransform(canvas.width / SIDE, 0, 0, canvas.height / SIDE, 0, 0);
    redraw();
  }

  function redraw() {
    ink.clearRect(0, 0, SIDE, SIDE);
    // A cross of guide lines, as on squared practice paper.
    ink.strokeStyle = "#e4e4e9";
    ink.lineWidth = 1;
    ink.setLineDash([6, 6]);
    ink.beginPath();
    ink.moveTo(SIDE / 2, 0);
    ink.lineTo(SIDE / 2, SIDE);
    ink.moveTo(0, SIDE / 2);
    ink.lineTo(SIDE, SIDE / 2);
    ink.stroke();
    ink.setLineDash([]);
    for (const s of strokes) line(s);
    if (drawing) line(drawing);
  }

  function line(points) {
    ink.strokeStyle = "#1d1d1f";
    ink.lineWidth = 7;
    ink.lineCap = "round";
    ink.lineJoin = "round";
    ink.beginPath();
    ink.moveTo(points[0][0], points[0][1]);
    for (const [x, y] of points.slice(1)) ink.lineTo(x, y);
    if (points.length === 1) ink.lineTo(points[0][0] + 0.1, points[0][1]);
    ink.stroke();
  }

  function pointOf(ev) {
    const r = canvas.getBoundingClientRect();
    const clamp = (v) => Math.min(SIDE, Math.max(0, Math.round(v * 10) / 10));
    return [clamp((ev.clientX - r.left) * SIDE / r.width),
            clamp((ev.clientY - r.top) * SIDE / r.height)];
  }

  function pointCount() {
    return strokes.reduce((n, s) => n + s.length, drawing ? drawing.length : 0);
  }

  function add(ev) {
    const p = pointOf(ev);
    const last = drawing[drawing.length - 1];
    if (Math.hypot(p[0] - last[0], p[1] - last[1]) < MIN_STEP) return;
    if (pointCount() >= MAX_POINTS) return;
    drawing.push(p);
  }

  function say(text) {
    padStatus.textContent = text;
  }

  canvas.addEventListener("pointerdown", (ev) => {
    if (pointer !== null || ev.button > 0) return;
    if (strokes.length >= MAX_STROKES) {
      say("That is as many strokes as a drawing may have: Undo or Clear.");
      return;
    }
    ev.preventDefault();
    pointer = ev.pointerId;
    canvas.setPointerCapture(ev.pointerId);
    drawing = [pointOf(ev)];
    redraw();
  });
  canvas.addEventListener("pointermove", (ev) => {
    if (ev.pointerId !== pointer) return;
    ev.preventDefault();
    // The moves a busy screen folded into this one, for a smooth stroke.
    const moves = ev.getCoalescedEvents ? ev.getCoalescedEvents() : [];
    for (const m of moves.length ? moves : [ev]) add(m);
    redraw();
  });
  function endStroke(ev) {
    if (ev.pointerId !== pointer) return;
    pointer = null;
    if (ev.type === "pointerup") add(ev);
    strokes.push(drawing);
    drawing = null;
    redraw();
    changed();
  }
  canvas.addEventListener("pointerup", endStroke);
  canvas.addEventListener("pointercancel", endStroke);

  function changed() {
    undoButton.disabled = strokes.length === 0;
    clearButton.disabled = strokes.length === 0;
    recognize();
  }

  async function recognize() {
    const mine = ++asked;
    if (strokes.length === 0) {
      choices.replaceChildren();
      say("");
      return;
    }
    let body;
    try {
      const res = await fetch("/api/handwriting?n=" + CANDIDATES, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ width: SIDE, height: SIDE, strokes }),
      });
      body = await res.json();
      if (!res.ok) throw new Error(body.error || res.statusText);
    } catch (e) {
      if (mine !== asked) return;
      choices.replaceChildren();
      say("The drawing could not be read: " + e.message + ".");
      return;
    }
    if (mine !== asked) return;
    show(body.candidates || []);
  }

  function show(candidates) {
    const buttons = candidates.map((c, i) => {
      const b = document.createElement("button");
      b.type = "button";
      b.className = "candidate";
      b.textContent = c.text;
      b.addEventListener("click", () => choose(c.text));
      if (i === 0) b.classList.add("best");
      return b;
    });
    choices.replaceChildren(...buttons);
    say(candidates.length
      ? "The best match first: choose one to look it up."
      : "Nothing matches yet: draw on.");
  }

  // The chosen kanji in the box where its caret was, and looked up; the
  // pad is clear for the next kanji, which goes after it.
  function choose(text) {
    const value = searchBox.value;
    const [start, end] = caret && caret[1] <= value.length ? caret : [value.length, value.length];
    searchBox.value = value.slice(0, start) + text + value.slice(end);
    const at = start + text.length;
    caret = [at, at];
    strokes.length = 0;
    redraw();
    changed();
    form.requestSubmit();
    searchBox.setSelectionRange(at, at);
    // The next kanji is drawn next, not typed: the focus stays by the pad.
    toggle.focus();
  }

  function remember() {
    const s = searchBox.selectionStart;
    caret = s === null ? null : [s, searchBox.selectionEnd];
  }

  function open(on) {
    pad.hidden = !on;
    toggle.setAttribute("aria-expanded", String(on));
    if (on) {
      remember();
      fit();
      if (!strokes.length) say("");
    }
  }

  toggle.addEventListener("click", () => open(pad.hidden));
  // The box's caret as the learner left it, kept for the kanji chosen.
  searchBox.addEventListener("blur", remember);
  undoButton.addEventListener("click", () => {
    strokes.pop();
    redraw();
    changed();
  });
  clearButton.addEventListener("click", () => {
    strokes.length = 0;
    redraw();
    changed();
  });
  // Escape closes the pad from within it or from its Draw button.
  document.addEventListener("keydown", (ev) => {
    const here = pad.contains(ev.target) || ev.target === toggle;
    if (ev.key === "Escape" && !pad.hidden && here) {
      open(false);
      toggle.focus();
    }
  });
  window.addEventListener("resize", () => { if (!pad.hidden) fit(); });
  undoButton.disabled = true;
  clearButton.disabled = true;
})();
