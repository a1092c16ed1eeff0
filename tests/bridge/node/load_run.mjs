// A bounded load run of the bridge against velmora-unitsim: 32 clients
// poll /api/v1/status back to back over kept-alive connections while one
// client scans every few seconds (fetching and deleting both pictures) and
// one listens to the event stream, for --seconds (60 for the figures, less
// in CI). Fails on any error answer, on a gap in the event ids, on a
// scan-finished event missing, or when the bridge's resident memory grows
// by more than --growth-mib from the first sample under load (5 s in) to
// the last.
// Prints the request rate and the latency percentiles.
//
//   node load_run.mjs --unitsim PATH --bridge PATH [--seconds 60] [--pollers 32] [--scan-every 3]
// Uses Node's own modules only.
import { readFileSync } from "node:fs";
import http from "node:http";
import { BridgeSetup, Checks, options } from "./bridge_processes.mjs";

const settings = options({ seconds: "60", pollers: "32", "scan-every": "3", "growth-mib": "8" });
const seconds = Number(settings.seconds);
const checks = new Checks("bridge-load");

function residentKiB(pid) {
  const match = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
  return match ? Number(match[1]) : 0;
}

function get(agent, port, path) {
  return new Promise((resolve) => {
    const started = process.hrtime.bigint();
    const request = http.get({ host: "127.0.0.1", port, path, agent }, (response) => {
      response.resume();
      response.on("end", () => resolve({ status: response.statusCode, ms: Number(process.hrtime.bigint() - started) / 1e6 }));
    });
    request.on("error", () => resolve({ status: 0, ms: 0 }));
  });
}

async function poll(agent, port, until, tally) {
  while (Date.now() < until) {
    const answer = await get(agent, port, "/api/v1/status");
    tally.latencies.push(answer.ms);
    if (answer.status !== 200) tally.errors += 1;
  }
}

async function scanRepeatedly(setup, until, every, tally) {
  while (Date.now() + 2500 < until) {
    const started = Date.now();
    const scan = await setup.api("POST", "/api/v1/scan");
    if (scan.status !== 200) {
      tally.errors += 1;
      console.log(`bridge-load: scan answered ${scan.status} ${scan.text}`);
    } else {
      tally.scans += 1;
      for (const side of scan.json.sides) {
        const picture = await fetch(setup.base + side.png);
        if (picture.status !== 200 || (await picture.arrayBuffer()).byteLength < 100000) tally.errors += 1;
        if ((await setup.api("DELETE", `/api/v1/pictures/${side.id}`)).status !== 204) tally.errors += 1;
      }
    }
    const wait = every * 1000 - (Date.now() - started);
    if (wait > 0) await new Promise((done) => setTimeout(done, wait));
  }
}

// Reads the event stream; counts scan-finished events and id gaps.
function listen(port, tally) {
  let previous = 0;
  let buffer = "";
  const request = http.get({ host: "127.0.0.1", port, path: "/api/v1/events" }, (response) => {
    response.setEncoding("utf8");
    response.on("data", (text) => {
      buffer += text;
      let end;
      while ((end = buffer.indexOf("\n\n")) >= 0) {
        const block = buffer.slice(0, end);
        buffer = buffer.slice(end + 2);
        const id = /^id: (\d+)$/m.exec(block);
        const name = /^event: (.+)$/m.exec(block);
        if (!id || !name) continue;
        if (previous !== 0 && Number(id[1]) !== previous + 1) tally.gaps += 1;
        previous = Number(id[1]);
        tally.events += 1;
        if (name[1] === "scan-finished") tally.finished += 1;
      }
    });
  });
  request.on("error", () => { tally.gaps += 1; });
  return request;
}

function percentile(sorted, share) {
  return sorted.length === 0 ? 0 : sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))];
}

async function main() {
  const setup = await new BridgeSetup({ unitsim: settings.unitsim, bridge: settings.bridge }).start();
  const tally = { latencies: [], errors: 0, scans: 0, events: 0, finished: 0, gaps: 0 };
  const memory = [];
  try {
    checks.check((await setup.api("POST", "/api/v1/port/open")).status === 200, "the port opens");
    const stream = listen(setup.port, tally);
    await setup.api("POST", "/api/v1/scan");  // warm up: the image libraries' first call
    memory.push(residentKiB(setup.bridge.pid));
    const sampler = setInterval(() => memory.push(residentKiB(setup.bridge.pid)), 5000);
    const agent = new http.Agent({ keepAlive: true, maxSockets: Number(settings.pollers) });
    const started = Date.now();
    const until = started + seconds * 1000;
    const pollers = Array.from({ length: Number(settings.pollers) }, () => poll(agent, setup.port, until, tally));
    await Promise.all([...pollers, scanRepeatedly(setup, until, Number(settings["scan-every"]), tally)]);
    const elapsed = (Date.now() - started) / 1000;
    clearInterval(sampler);
    memory.push(residentKiB(setup.bridge.pid));
    await new Promise((done) => setTimeout(done, 500));  // the last events
    stream.destroy();
    agent.destroy();

    const sorted = tally.latencies.slice().sort((a, b) => a - b);
    console.log(`bridge-load: ${sorted.length} status requests in ${elapsed.toFixed(1)} s from ${settings.pollers} clients: ` +
                `${(sorted.length / elapsed).toFixed(0)} requests/s; latency p50 ${percentile(sorted, 0.5).toFixed(2)} ms, ` +
                `p99 ${percentile(sorted, 0.99).toFixed(2)} ms, max ${sorted[sorted.length - 1].toFixed(2)} ms`);
    console.log(`bridge-load: ${tally.scans} scans during the run, ${tally.events} events; resident memory (KiB) ${memory.join(" ")}`);
    checks.check(tally.errors === 0, `no error answer (${tally.errors})`);
    checks.check(tally.scans >= 1, `scans ran (${tally.scans})`);
    checks.check(tally.gaps === 0, `no event lost (${tally.gaps} gaps)`);
    checks.check(tally.finished === tally.scans + 1, `a scan-finished event for every scan (${tally.finished})`);
    const underLoad = memory.length > 2 ? memory[1] : memory[0];
    const growth = (memory[memory.length - 1] - underLoad) / 1024;
    checks.check(growth < Number(settings["growth-mib"]), `memory flat: ${growth.toFixed(1)} MiB from 5 s into the run to its end`);
  } finally {
    checks.check((await setup.stop()) === 0, "the bridge stopped cleanly");
  }
  return checks.finish();
}

process.exitCode = await main();
