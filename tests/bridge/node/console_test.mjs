// The bridge's console in a real headless Chromium (Debian's, driven by
// puppeteer-core; nothing is downloaded): open the port, scan a two-sided
// card, see both thumbnails at the sizes the API gives, see a change of
// the unit's flags appear on the page, see a scan the unit refuses give
// the device library's reason in Chinese with the library's own text, take
// a screenshot; then a page of a
// foreign origin, a page reached through a rebinding name, and a request
// without the token are all refused, and none of them reaches the unit.
//
//   node console_test.mjs --unitsim PATH --bridge PATH --out FOLDER
// Chromium: $VELMORA_CHROMIUM, else chromium or chromium-browser on PATH.
// Exit 77 (skipped) when there is none.
import { existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { delimiter, join, resolve } from "node:path";
import puppeteer from "puppeteer-core";
import { BridgeSetup, Checks, options } from "./bridge_processes.mjs";

const SKIPPED = 77;
const settings = options({ out: "." });
const checks = new Checks("bridge-browser");

function findChromium() {
  if (process.env.VELMORA_CHROMIUM) return process.env.VELMORA_CHROMIUM;
  for (const folder of (process.env.PATH || "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      if (folder && existsSync(join(folder, name))) return join(folder, name);
    }
  }
  return null;
}

function launchChromium(executablePath, profile) {
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`,
                // A name of the attacker's that resolves to the bridge's address.
                "--host-resolver-rules=MAP rebind.test 127.0.0.1"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");  // Chromium refuses to run as root otherwise
  return puppeteer.launch({ executablePath, headless: true, args, defaultViewport: { width: 1280, height: 900 } });
}

// A page of another origin that tries the bridge the ways a hostile page
// can: reading the status, a CORS-free form post, an event stream.
function startForeignSite(bridgeBase) {
  const page = `<!doctype html><meta charset="utf-8"><script>
    window.results = {};
    (async () => {
      try { await fetch("${bridgeBase}/api/v1/status"); results.read = "read"; } catch (e) { results.read = "blocked"; }
      try {
        await fetch("${bridgeBase}/api/v1/port/close", { method: "POST", mode: "no-cors",
                    headers: { "Content-Type": "text/plain" }, body: "{}" });
        results.post = "sent";
      } catch (e) { results.post = "blocked"; }
      await new Promise((done) => {
        const stream = new EventSource("${bridgeBase}/api/v1/events");
        stream.onopen = () => { results.events = "open"; stream.close(); done(); };
        stream.onerror = () => { results.events = "blocked"; stream.close(); done(); };
      });
      results.done = true;
    })();
  </script>`;
  const server = createServer((request, response) => {
    response.writeHead(200, { "Content-Type": "text/html" });
    response.end(page);
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
}

async function scanTwoSides(page, setup) {
  await page.click("#open-port");
  await page.waitForFunction(() => document.querySelector("#port-state").textContent.startsWith("open"));
  await page.waitForFunction(() => !document.querySelector("#scan").disabled);
  checks.check((await page.$eval("#unit-state", (cell) => cell.textContent)).startsWith("idle"), "the unit shows idle");
  await page.click("#scan");
  await page.waitForFunction(() => {
    const images = [...document.querySelectorAll("#pictures img")];
    return images.length === 2 && images.every((image) => image.complete && image.naturalWidth > 0);
  }, { timeout: 30000 });
  const sides = await page.$$eval("#pictures figure", (figures) => figures.map((figure) => {
    const image = figure.querySelector("img");
    return { width: Number(figure.dataset.width), height: Number(figure.dataset.height),
             naturalWidth: image.naturalWidth, naturalHeight: image.naturalHeight,
             links: [...figure.querySelectorAll("a")].map((link) => link.getAttribute("href")) };
  }));
  checks.check(sides.length === 2, "two thumbnails");
  for (const [index, side] of sides.entries()) {
    checks.check(side.naturalWidth === side.width && side.naturalHeight === side.height,
                 `side ${index}: the picture is ${side.naturalWidth} x ${side.naturalHeight}, as the API says`);
    checks.check(side.width > 1000 && side.width < 1150 && side.height > 650 && side.height < 750,
                 `side ${index}: card-sized (${side.width} x ${side.height})`);
    checks.check(side.links.length === 2 && side.links.every((link) => /^\/api\/v1\/pictures\/[0-9a-f]{32}\.(png|bmp)$/.test(link)),
                 `side ${index}: PNG and BMP download links`);
  }
  const status = await setup.api("GET", "/api/v1/status");
  checks.check(status.json.pictures.count === 2, "the bridge holds the two pictures");
}

async function seeFlagsChange(page, setup) {
  setup.unitCommand("flags 0x22");  // scan cover raised, paper out
  await page.waitForFunction(() => document.querySelector("#flag-coverRaised").textContent === "raised" &&
                                   document.querySelector("#flag-paperOut").textContent === "out", { timeout: 10000 });
  checks.check(true, "the unit's new flags show on the page");
}

// The unit at work (state 32): the library refuses the scan and says why.
async function seeFailureReason(page, setup) {
  setup.unitCommand("state 32");
  await page.waitForFunction(() => !document.querySelector("#scan").disabled);
  await page.click("#scan");
  await page.waitForFunction(() => document.querySelector("#message").classList.contains("error"),
                             { timeout: 10000 });
  const shown = await page.evaluate(() => ({
    message: document.querySelector("#message").firstChild.textContent,
    library: document.querySelector("#message .library-reason")?.textContent || "",
  }));
  checks.check(shown.message === "读取图像失败! 设备不在空闲状态(卡纸、上盖抬起或正在工作) (设备状态: 正在扫描)",
               `the reason in the demo's words, the state after it (${shown.message})`);
  checks.check(shown.library.includes("state 32 (scanning)"), `the library's own text below it (${shown.library})`);
  await page.waitForFunction(() => document.querySelector("#last-error").textContent.endsWith("[unit-not-idle/not-idle]"));
  checks.check(true, "the last error names the bridge's code and the library's");
  setup.unitCommand("state 0");
}

async function refusals(browser, page, setup) {
  const before = (await setup.api("GET", "/api/v1/status")).json;
  const foreign = await startForeignSite(setup.base);
  const foreignPage = await browser.newPage();
  await foreignPage.goto(`http://127.0.0.1:${foreign.address().port}/`);
  await foreignPage.waitForFunction(() => window.results && window.results.done, { timeout: 15000 });
  const results = await foreignPage.evaluate(() => window.results);
  checks.check(results.read === "blocked", "a foreign page cannot read the status");
  checks.check(results.events === "blocked", "a foreign page gets no event stream");
  foreign.close();

  const rebound = await browser.newPage();
  const answer = await rebound.goto(`http://rebind.test:${setup.port}/`);
  checks.check(answer.status() === 421 && (await answer.text()).includes("host-not-allowed"),
               `a page reached through a rebinding name gets ${answer.status()}`);

  const withoutToken = await page.evaluate(async () => (await fetch("/api/v1/scan", { method: "POST" })).status);
  checks.check(withoutToken === 401, `the console's own origin without the token gets ${withoutToken}`);

  const after = (await setup.api("GET", "/api/v1/status")).json;
  checks.check(after.portOpen && after.lastEventId === before.lastEventId && after.pictures.count === 2,
               "none of them reached the unit (port still open, no new event, no picture)");
}

async function main() {
  const chromium = findChromium();
  if (!chromium) {
    console.log("bridge-browser: skipped: no chromium on PATH (apt-get install chromium) and VELMORA_CHROMIUM unset");
    return SKIPPED;
  }
  const setup = await new BridgeSetup({ unitsim: settings.unitsim, bridge: settings.bridge }).start();
  const profile = mkdtempSync(join(tmpdir(), "velmora-chromium-"));
  let browser;
  try {
    browser = await launchChromium(chromium, profile);
    const page = await browser.newPage();
    await page.goto(`${setup.base}/`);
    await page.click("#lang-en");
    await page.waitForFunction(() => document.querySelector("#stream").classList.contains("on"));
    await scanTwoSides(page, setup);
    await seeFlagsChange(page, setup);
    await page.click("#lang-zh");
    checks.check((await page.$eval("#scan", (button) => button.textContent)) === "读取图像", "the Chinese texts");
    await seeFailureReason(page, setup);
    mkdirSync(settings.out, { recursive: true });
    const screenshot = resolve(settings.out, "bridge-console.png");
    await page.screenshot({ path: screenshot, fullPage: true });
    console.log(`bridge-browser: screenshot ${screenshot}`);
    await refusals(browser, page, setup);
  } catch (failure) {
    checks.check(false, `${failure.message}`);
  } finally {
    if (browser) await browser.close();
    rmSync(profile, { recursive: true, force: true });
    checks.check((await setup.stop()) === 0, "the bridge stopped cleanly");
  }
  return checks.finish();
}

process.exitCode = await main();
