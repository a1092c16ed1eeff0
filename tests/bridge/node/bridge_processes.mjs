// velmora-unitsim and velmora-bridge as child processes of a Node test, in
// a runtime folder of the test's own (XDG_RUNTIME_DIR), so the test reaches
// only the unit it started; and a small client for the bridge's API.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";

// Resolves with the first line of the child's output that matches, and
// every line before it.
function waitForLine(child, pattern, what) {
  return new Promise((resolve, reject) => {
    const lines = [];
    const reader = createInterface({ input: child.stdout });
    const timer = setTimeout(() => reject(new Error(`${what} did not start: ${lines.join(" | ")}`)), 30000);
    reader.on("line", (line) => {
      lines.push(line);
      if (pattern.test(line)) {
        clearTimeout(timer);
        resolve(lines);
      }
    });
    child.on("exit", (code) => reject(new Error(`${what} ended (${code}): ${lines.join(" | ")}`)));
  });
}

export class BridgeSetup {
  constructor({ unitsim, bridge, unitArguments = [], bridgeArguments = [] }) {
    this.paths = { unitsim, bridge };
    this.unitArguments = unitArguments;
    this.bridgeArguments = bridgeArguments;
  }

  async start() {
    this.runtime = mkdtempSync(join(tmpdir(), "velmora-browser-"));
    const env = { ...process.env, XDG_RUNTIME_DIR: this.runtime };
    this.unit = spawn(this.paths.unitsim, this.unitArguments, { env, stdio: ["pipe", "pipe", "inherit"] });
    await waitForLine(this.unit, / ready /, "velmora-unitsim");
    this.bridge = spawn(this.paths.bridge, ["--port", "0", ...this.bridgeArguments],
                        { env, stdio: ["ignore", "pipe", "inherit"] });
    const lines = await waitForLine(this.bridge, / ready$/, "velmora-bridge");
    const take = (prefix) => (lines.find((line) => line.startsWith(prefix)) || "").slice(prefix.length);
    this.port = Number.parseInt(take("velmora-bridge: listening on http://127.0.0.1:"), 10);
    this.token = readFileSync(take("velmora-bridge: token file "), "utf8").trim();
    this.base = `http://127.0.0.1:${this.port}`;
    return this;
  }

  // One command to the unit on its standard input.
  unitCommand(command) {
    this.unit.stdin.write(`${command}\n`);
  }

  async api(method, path, body) {
    const headers = method === "GET" ? {} : { "X-Velmora-Token": this.token, "Content-Type": "application/json" };
    const answer = await fetch(this.base + path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
    const text = await answer.text();
    return { status: answer.status, json: text.startsWith("{") ? JSON.parse(text) : null, text };
  }

  async stop() {
    const ended = (child) => new Promise((resolve) => {
      if (!child || child.exitCode !== null) return resolve(child ? child.exitCode : 0);
      child.on("exit", (code) => resolve(code));
    });
    if (this.bridge) this.bridge.kill("SIGTERM");
    const bridgeCode = await ended(this.bridge);
    if (this.unit) this.unit.stdin.end("quit\n");
    await ended(this.unit);
    if (this.runtime) rmSync(this.runtime, { recursive: true, force: true });
    return bridgeCode;
  }
}

// Reads the command line: --name value pairs.
export function options(defaults) {
  const result = { ...defaults };
  const argv = process.argv.slice(2);
  for (let i = 0; i + 1 < argv.length; i += 2) result[argv[i].replace(/^--/, "")] = argv[i + 1];
  return result;
}

// A tally of checks, printed as they go, with the runner's closing line.
export class Checks {
  constructor(name) {
    this.name = name;
    this.passed = 0;
    this.failed = 0;
  }
  check(condition, what) {
    if (condition) this.passed += 1;
    else this.failed += 1;
    console.log(`${this.name}: ${condition ? "ok  " : "FAIL"} ${what}`);
    return condition;
  }
  finish() {
    console.log(`${this.passed} passed, ${this.failed} failed`);
    return this.failed === 0 ? 0 : 1;
  }
}
