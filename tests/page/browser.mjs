// What the page's tests in Chromium share: the browser and the npm tools
// (the test skips, exit status 77, without them), the build and source
// trees CTest names, and servers of our own on dictionaries of a test's.
//
// LOOKIX_BUILD is the build directory, SOURCE_DIR the source tree,
// CHROMIUM the browser (default: chromium on PATH).
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
export const SKIP = 77;

function which(name) {
  for (const dir of (process.env.PATH || "").split(":")) {
    const p = path.join(dir, name);
    if (dir && fs.existsSync(p)) return p;
  }
  return "";
}

export const chromium = process.env.CHROMIUM || which("chromium") || which("chromium-browser");
let puppeteer, axe;
try {
  puppeteer = require("puppeteer-core");
  axe = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
} catch (e) {
  console.log("skipped: no puppeteer-core or axe-core: tools/install-deps --test");
  process.exit(SKIP);
}
if (!chromium) {
  console.log("skipped: no chromium: apt-get install chromium");
  process.exit(SKIP);
}

export const build = process.env.LOOKIX_BUILD;
export const source = process.env.SOURCE_DIR;
assert.ok(build && source, "LOOKIX_BUILD and SOURCE_DIR name the build and the sources");

const servers = [];

// Builds the indexes of the EDICT in `dir` and serves them: the server's
// address, once it listens.
export async function serve(dir, args = []) {
  for (const program of ["GLOSIX", "KANTIX"]) {
    const r = spawnSync(path.join(build, program), [], { cwd: dir });
    assert.equal(r.status, 0, program + " " + r.stderr);
  }
  const child = spawn(path.join(build, "LOOKIX"), ["serve", "--port", "0", ...args], { cwd: dir });
  servers.push(child);
  return new Promise((resolve, reject) => {
    let out = "";
    child.stdout.on("data", (d) => {
      out += d;
      const m = out.match(/at (http:\S+?)\/?\n/);
      if (m) resolve(m[1]);
    });
    child.on("exit", (code) => reject(new Error("the server stopped: " + code)));
  });
}

// After a test file: closes its browser, stops every server serve()
// started, and removes the test's folder `work`.
export async function closeAll(browser, work) {
  await browser?.close();
  for (const child of servers) child.kill();
  if (work) fs.rmSync(work, { recursive: true, force: true });
}

export function eucJp(text) {
  const r = spawnSync("iconv", ["-f", "UTF-8", "-t", "EUC-JP"], { input: text });
  assert.equal(r.status, 0);
  return r.stdout;
}

// The one browser of a test file, headless.
export function launchBrowser() {
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update",
           "--disable-sync", ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])],
  });
}

// What axe-core finds serious or critical on the page as it stands.
export async function seriousViolations(page) {
  await page.evaluate(axe);
  return page.evaluate(async () => {
    const r = await window.axe.run(document, { resultTypes: ["violations"] });
    return r.violations.filter((v) => v.impact === "serious" || v.impact === "critical")
      .map((v) => v.id + ": " + v.nodes.map((n) => n.target.join(" ")).join(", "));
  });
}
