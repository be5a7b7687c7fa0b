// The workload of realtime-load against the Colyseus relay room: rooms of 16 whose master sends
// one message to all 60 times a second, spread over worker threads; prints the same line.
//   node colyseus_load.js --url ws://127.0.0.1:PORT --rooms N --seconds S --warmup S [--threads T]
//                         [--server-pid PID]
const { Worker, isMainThread, parentPort, workerData } = require("worker_threads");
const fs = require("fs");
const os = require("os");

const PLAYERS = 16;
const PERIOD_MS = 1000 / 60;
const SUB = 1024; // log-linear buckets as in the C++ driver: exact below 2048 µs
const BUCKETS = 32 * SUB;

const nowMicros = () => Number(process.hrtime.bigint() / 1000n); // CLOCK_MONOTONIC, shared by threads

function bucketOf(micros) {
  if (micros < 2 * SUB) return micros;
  const shift = Math.min(Math.floor(Math.log2(micros)) - 10, 30);
  return (shift + 1) * SUB + (Math.min(Math.floor(micros / 2 ** shift), 2 * SUB - 1) - SUB);
}
function lowestOf(index) {
  if (index < 2 * SUB) return index;
  return ((index % SUB) + SUB) * 2 ** (Math.floor(index / SUB) - 1);
}

async function workerMain() {
  const { Client } = require("colyseus.js");
  const { url, rooms, firstRoom } = workerData;
  const client = new Client(url.replace(/^ws/, "http"));
  const histogram = new Float64Array(BUCKETS);
  const state = { measured: 0, max: 0, received: 0, expected: 0, problem: "", window: null };
  const groups = [];

  const setUp = async (index) => {
    const master = await client.create("relay", { maxClients: PLAYERS });
    const group = { master, members: [], sent: 0, index };
    for (let i = 1; i < PLAYERS; i++) {
      const room = await client.joinById(master.roomId);
      const member = { room, next: 0, disorder: 0 };
      room.onMessage("m", ([, [sequence, sent]]) => {
        if (sequence !== member.next) member.disorder++;
        member.next = sequence + 1;
        state.received++;
        const now = nowMicros();
        const w = state.window;
        if (now < w.from || now >= w.to) return;
        const latency = Math.max(now - sent, 0);
        histogram[bucketOf(latency)]++;
        state.measured++;
        if (latency > state.max) state.max = latency;
      });
      room.onLeave((code) => (state.problem ||= `room ${index} player ${i} left with code ${code}`));
      group.members.push(member);
    }
    master.onMessage("*", () => {});
    groups.push(group);
  };
  try {
    const concurrent = 4;
    for (let i = 0; i < rooms; i += concurrent) {
      const batch = [];
      for (let j = i; j < Math.min(i + concurrent, rooms); j++) batch.push(setUp(firstRoom + j));
      await Promise.all(batch);
    }
  } catch (error) {
    parentPort.postMessage({ failed: String(error && error.message ? error.message : error) });
    return;
  }
  parentPort.postMessage({ ready: true });

  parentPort.on("message", (message) => {
    if (message.start) {
      state.window = message.window;
      for (const group of groups) run(group, message.window, message.total);
      setTimeout(() => drain(), message.window.to / 1000 - nowMicros() / 1000 + 10);
    }
  });

  const run = (group, w, total) => {
    let next = w.start + (PERIOD_MS * 1000 * group.index) / total;
    const tick = () => {
      const now = nowMicros();
      if (now >= w.to) return;
      group.master.send("m", [group.sent++, now]);
      state.expected += PLAYERS - 1;
      next += PERIOD_MS * 1000;
      setTimeout(tick, Math.max(0, (next - nowMicros()) / 1000));
    };
    setTimeout(tick, Math.max(0, (next - nowMicros()) / 1000));
  };

  const drain = () => {
    const deadline = Date.now() + 10000;
    const poll = () => {
      if (state.received < state.expected && Date.now() < deadline) return setTimeout(poll, 5);
      let problem = state.problem;
      for (const group of groups)
        for (const member of group.members) {
          if (problem) break;
          if (member.disorder) problem = `room ${group.index}: ${member.disorder} messages out of order`;
          else if (member.next !== group.sent)
            problem = `room ${group.index}: got messages up to ${member.next} of ${group.sent}`;
        }
      parentPort.postMessage({ done: true, histogram, measured: state.measured, max: state.max, problem });
    };
    poll();
  };
}

function cpuSeconds(pid) {
  const text = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = text.slice(text.lastIndexOf(")") + 2).split(" ");
  return (Number(fields[11]) + Number(fields[12])) / 100; // USER_HZ is 100 on Linux
}

function parseFlags() {
  const plan = { url: "", rooms: 5, seconds: 10, warmup: 2, threads: Math.min(os.cpus().length, 8), serverPid: 0 };
  const args = process.argv.slice(2);
  for (let i = 0; i + 1 < args.length; i += 2) {
    const key = { "--url": "url", "--rooms": "rooms", "--seconds": "seconds", "--warmup": "warmup",
                  "--threads": "threads", "--server-pid": "serverPid" }[args[i]];
    if (!key) throw new Error(`unknown flag ${args[i]}`);
    plan[key] = key === "url" ? args[i + 1] : Number(args[i + 1]);
  }
  if (!plan.url) throw new Error("--url is needed");
  return plan;
}

async function main() {
  const plan = parseFlags();
  const threads = Math.min(plan.threads, plan.rooms);
  const workers = [];
  let firstRoom = 0;
  for (let t = 0; t < threads; t++) {
    const rooms = Math.floor(plan.rooms / threads) + (t < plan.rooms % threads ? 1 : 0);
    workers.push(new Worker(__filename, { workerData: { url: plan.url, rooms, firstRoom } }));
    firstRoom += rooms;
  }
  const next = (worker) => new Promise((resolve) => worker.once("message", resolve));
  const ready = await Promise.all(workers.map(next));
  const failed = ready.find((m) => m.failed);
  if (failed) {
    console.error(`colyseus_load: set-up failed: ${failed.failed}`);
    process.exit(1);
  }
  const start = nowMicros() + 20000;
  const window = { start, from: start + plan.warmup * 1e6, to: start + (plan.warmup + plan.seconds) * 1e6 };
  const results = workers.map(next);
  for (const worker of workers) worker.postMessage({ start: true, window, total: plan.rooms });
  let cpu = 0;
  if (plan.serverPid) {
    await new Promise((r) => setTimeout(r, (window.from - nowMicros()) / 1000));
    const before = cpuSeconds(plan.serverPid);
    await new Promise((r) => setTimeout(r, (window.to - nowMicros()) / 1000));
    cpu = cpuSeconds(plan.serverPid) - before;
  }
  const done = await Promise.all(results);
  const histogram = new Float64Array(BUCKETS);
  let measured = 0, max = 0, problem = "";
  for (const r of done) {
    r.histogram.forEach((c, i) => (histogram[i] += c));
    measured += r.measured;
    max = Math.max(max, r.max);
    problem ||= r.problem;
  }
  const quantile = (q) => {
    const rank = Math.max(1, Math.ceil(q * measured));
    let seen = 0;
    for (let i = 0; i < BUCKETS; i++) if ((seen += histogram[i]) >= rank) return Math.min(lowestOf(i), max);
    return max;
  };
  const ms = (micros) => (micros / 1000).toFixed(3);
  let line = `rooms=${plan.rooms} deliveries_per_s=${Math.round(measured / plan.seconds)} p50_ms=${ms(quantile(0.5))}` +
    ` p99_ms=${ms(quantile(0.99))} p999_ms=${ms(quantile(0.999))} max_ms=${ms(max)}`;
  if (plan.serverPid && measured) line += ` server_cpu_s_per_100k=${((cpu * 100000) / measured).toFixed(3)}`;
  console.log(line);
  if (problem) console.error(`colyseus_load: ${problem}`);
  process.exit(problem ? 1 : 0);
}

if (isMainThread) main().catch((e) => { console.error(`colyseus_load: ${e.message}`); process.exit(1); });
else workerMain();
