// The operator console of velmora-bridge: live status from the event
// stream, open and close, scan, the pictures as thumbnails with download
// links, and the reason when something fails; in Chinese and English.
// Every text from the bridge is set as text, never as markup.
//
// A failure shows what failed (the bridge's code) and why: the device
// library's reason, by its name (lastError.deviceError.name) in the
// operator's language, in the demo's words ("读取图像失败! 未检测到卡片"),
// with the library's own English text below it. An older device library
// tells no reason: then what failed is shown alone.
"use strict";

const TEXTS = {
  "zh-CN": {
    title: "MRK-4400 网页桥接控制台", unit: "设备", openPort: "打开端口", closePort: "关闭端口",
    threshold: "阈值", scan: "读取图像", port: "端口", state: "设备状态", pictures: "图像", events: "事件",
    headRaised: "打印头", coverRaised: "扫描上盖", checksumError: "校验", paperOut: "纸张", ribbonOut: "色带",
    cardJam: "卡", lastError: "最近错误", streamOn: "实时", streamOff: "未连接",
    portOpen: "已打开", portClosed: "已关闭", unknown: "未知", busy: "正在执行:",
    head: { normal: "正常", raised: "抬起", overheated: "过热", both: "抬起,过热" },
    flags: {
      coverRaised: ["关闭", "抬起"], checksumError: ["正常", "出错"], paperOut: ["正常", "缺纸"],
      ribbonOut: ["正常", "缺色带"], cardJam: ["正常", "塞卡"],
    },
    states: { 0: "空闲", 16: "自动定位", 32: "正在扫描", 48: "扫描传感器校验", 80: "正在打印", 96: "进标签",
              112: "打印进纸", 128: "扫描进纸", 240: "错误状态" },
    side: "面", download: "下载", scanning: "正在读取图像...", scanned: "读取图像成功!",
    opened: "打开端口成功!", closed: "关闭端口成功!",
    errors: {
      "none": "无", "library-missing": "加载动态库'VelmoraDll'失败", "port-open-failed": "打开端口失败!",
      "port-close-failed": "关闭端口失败!", "port-closed": "端口未打开", "status-query-failed": "查询状态失败,端口已关闭",
      "unit-not-idle": "设备忙,请等待进卡和扫描结束", "scan-failed": "读取图像失败!",
      "picture-unreadable": "图像文件无法读取", "busy": "设备正忙,请稍候", "network": "无法连接桥接程序",
    },
    leads: {
      "port-open-failed": "打开端口失败!", "port-close-failed": "关闭端口失败!", "scan-failed": "读取图像失败!",
      "unit-not-idle": "读取图像失败!", "status-query-failed": "查询状态失败,端口已关闭",
    },
    reasonJoin: " ",
    reasons: {
      "no-unit": "未找到设备,请检查连接和电源", "unit-busy": "设备被其他程序占用",
      "image-library-missing": "缺少图像处理库或版本不符", "image-library-export": "缺少图像处理库或版本不符",
      "port-not-open": "端口未打开", "not-idle": "设备不在空闲状态(卡纸、上盖抬起或正在工作)",
      "not-ready": "未检测到卡片", "transfer-failed": "与设备通信失败", "pipe-not-opened": "与设备通信失败",
      "timed-out": "与设备通信超时", "reply-size": "设备传来的图像数据不完整",
      "short-data": "设备传来的图像数据不完整", "out-of-memory": "内存不足", "no-card": "图像中未找到卡片",
      "result-too-large": "图像中未找到卡片", "file-not-written": "无法写入图像文件", "other": "内部错误",
    },
    eventNames: { "port-opened": "端口已打开", "port-closed": "端口已关闭", "status": "状态变化",
                  "card-inserted": "已插卡", "scan-started": "开始读取", "scan-finished": "读取结束",
                  "events-lost": "部分事件丢失" },
  },
  "en": {
    title: "MRK-4400 web bridge console", unit: "Unit", openPort: "Open port", closePort: "Close port",
    threshold: "Threshold", scan: "Scan card", port: "Port", state: "State", pictures: "Pictures", events: "Events",
    headRaised: "Print head", coverRaised: "Scan cover", checksumError: "Checksum", paperOut: "Paper",
    ribbonOut: "Ribbon", cardJam: "Card", lastError: "Last error", streamOn: "live", streamOff: "offline",
    portOpen: "open", portClosed: "closed", unknown: "unknown", busy: "running:",
    head: { normal: "normal", raised: "raised", overheated: "overheated", both: "raised, overheated" },
    flags: {
      coverRaised: ["closed", "raised"], checksumError: ["normal", "error"], paperOut: ["normal", "out"],
      ribbonOut: ["normal", "out"], cardJam: ["normal", "jammed"],
    },
    states: { 0: "idle", 16: "automatic positioning", 32: "scanning", 48: "scan sensor calibration",
              80: "printing", 96: "feeding a label", 112: "feeding for printing", 128: "feeding for scanning",
              240: "error state" },
    side: "Side", download: "Download", scanning: "Reading the card...", scanned: "Card read.",
    opened: "Port opened.", closed: "Port closed.",
    errors: {
      "none": "none", "library-missing": "the device library VelmoraDll could not be loaded",
      "port-open-failed": "the port could not be opened: is the unit connected?",
      "port-close-failed": "closing the port failed", "port-closed": "the port is not open",
      "status-query-failed": "the unit stopped answering; the port was closed",
      "unit-not-idle": "the unit is busy: wait until the card has been fed and scanned",
      "scan-failed": "reading the card failed", "picture-unreadable": "a picture file could not be read",
      "busy": "the unit is busy, try again shortly", "network": "the bridge cannot be reached",
    },
    leads: {
      "port-open-failed": "The port could not be opened", "port-close-failed": "Closing the port failed",
      "scan-failed": "Reading the card failed", "unit-not-idle": "Reading the card failed",
      "status-query-failed": "The unit stopped answering and the port was closed",
    },
    reasonJoin: ": ",
    reasons: {
      "no-unit": "no unit found, check the cable and the power", "unit-busy": "another program holds the unit",
      "image-library-missing": "an image library is missing or does not match",
      "image-library-export": "an image library is missing or does not match",
      "port-not-open": "the port is not open",
      "not-idle": "the unit is not idle (card jammed, cover raised or at work)",
      "not-ready": "no card detected", "transfer-failed": "talking to the unit failed",
      "pipe-not-opened": "talking to the unit failed", "timed-out": "the unit did not answer in time",
      "reply-size": "the unit's picture data is incomplete", "short-data": "the unit's picture data is incomplete",
      "out-of-memory": "out of memory", "no-card": "no card found in the picture",
      "result-too-large": "no card found in the picture", "file-not-written": "the picture file could not be written",
      "other": "internal error",
    },
    eventNames: { "port-opened": "port opened", "port-closed": "port closed", "status": "status changed",
                  "card-inserted": "card inserted", "scan-started": "scan started", "scan-finished": "scan finished",
                  "events-lost": "some events were lost" },
  },
};

const EVENT_NAMES = ["port-opened", "port-closed", "status", "card-inserted", "scan-started", "scan-finished",
                     "events-lost"];
const token = document.querySelector('meta[name="velmora-token"]').content;
let language = localStorage.getItem("velmora-language") ||
               (navigator.language && navigator.language.startsWith("zh") ? "zh-CN" : "en");
let lastStatus = null;
let lastMessage = null;  // {key} or {error, reason, library, detail}
let scanning = false;
// The newest events first, kept so that a change of language shows them in
// the new one too.
const loggedEvents = [];

const $ = (id) => document.getElementById(id);
const t = () => TEXTS[language];

function errorText(code) {
  return t().errors[code] || code;
}

// What failed, and why when the device library said it (reason: the name
// of its code).
function failureText(code, reason) {
  if (!reason) return errorText(code);
  const why = t().reasons[reason] || t().reasons.other;
  return (t().leads[code] || errorText(code)) + t().reasonJoin + why;
}

function setLanguage(next) {
  language = TEXTS[next] ? next : "en";
  localStorage.setItem("velmora-language", language);
  document.documentElement.lang = language;
  document.title = t().title;
  for (const element of document.querySelectorAll("[data-text]")) element.textContent = t()[element.dataset.text];
  $("lang-zh").setAttribute("aria-pressed", String(language === "zh-CN"));
  $("lang-en").setAttribute("aria-pressed", String(language === "en"));
  renderStatus();
  renderMessage();
  renderPictureCaptions();
  renderLog();
}

function headText(flags) {
  if (flags.headRaised && flags.headOverheated) return t().head.both;
  if (flags.headRaised) return t().head.raised;
  if (flags.headOverheated) return t().head.overheated;
  return t().head.normal;
}

function setCell(id, text, alert) {
  const cell = $(id);
  cell.textContent = text;
  cell.classList.toggle("alert", Boolean(alert));
}

function renderStatus() {
  const status = lastStatus;
  if (!status) return;
  const busy = status.busy ? ` (${t().busy} ${status.busy})` : "";
  setCell("port-state", (status.portOpen ? t().portOpen : t().portClosed) + busy, false);
  const unit = status.status;
  if (unit) {
    setCell("unit-state", `${t().states[unit.state] || t().unknown} (${unit.state})`, unit.state === 240);
    setCell("flag-head", headText(unit.flags), unit.flags.headRaised || unit.flags.headOverheated);
    for (const name of Object.keys(t().flags)) {
      setCell(`flag-${name}`, t().flags[name][unit.flags[name] ? 1 : 0], unit.flags[name]);
    }
  } else {
    for (const id of ["unit-state", "flag-head", ...Object.keys(t().flags).map((name) => `flag-${name}`)]) {
      setCell(id, "-", false);
    }
  }
  const error = status.lastError;
  const device = error.deviceError;
  const codes = device ? `${error.code}/${device.name}` : error.code;
  setCell("last-error", error.code === "none" ? t().errors.none
    : `${failureText(error.code, device && device.name)} [${codes}]`, error.code !== "none");
  $("last-error").title = device ? device.text : "";
  const idle = !status.busy && !scanning;
  $("open-port").disabled = !status.libraryBound || status.portOpen || !idle;
  $("close-port").disabled = !status.portOpen || !idle;
  $("scan").disabled = !status.portOpen || !idle;
}

function renderMessage() {
  const message = $("message");
  if (!lastMessage) {
    message.textContent = "";
    return;
  }
  message.classList.toggle("error", Boolean(lastMessage.error));
  message.textContent = lastMessage.error
    ? failureText(lastMessage.error, lastMessage.reason) + (lastMessage.detail ? ` (${lastMessage.detail})` : "")
    : t()[lastMessage.key];
  if (lastMessage.library) {
    const library = document.createElement("small");
    library.className = "library-reason";
    library.textContent = lastMessage.library;
    message.append(library);
  }
}

function showMessage(message) {
  lastMessage = message;
  renderMessage();
}

async function refreshStatus() {
  try {
    const answer = await fetch("/api/v1/status", { cache: "no-store" });
    lastStatus = await answer.json();
    renderStatus();
  } catch (failure) {
    showMessage({ error: "network" });
  }
}

async function command(path, body) {
  try {
    const answer = await fetch(path, {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-Velmora-Token": token },
      body: JSON.stringify(body || {}),
    });
    const json = await answer.json();
    return { ok: answer.ok, json };
  } catch (failure) {
    return { ok: false, json: { error: "network" } };
  }
}

function failureOf(json) {
  const last = json.lastError || {};
  const device = last.deviceError;
  const detail = last.state >= 0 ? `${t().state}: ${t().states[last.state] || last.state}` : json.reason;
  return { error: json.error, reason: device && device.name, library: device && device.text, detail };
}

async function portCommand(path, doneKey) {
  const answer = await command(path);
  showMessage(answer.ok ? { key: doneKey } : failureOf(answer.json));
  await refreshStatus();
}

function renderPictureCaptions() {
  for (const figure of document.querySelectorAll("#pictures figure")) {
    const side = figure.dataset;
    const caption = figure.querySelector("figcaption");
    caption.replaceChildren(`${t().side} ${Number(side.side) + 1}: ${side.width} × ${side.height}  `);
    for (const [label, url, suffix] of [["PNG", side.png, ".png"], ["BMP", side.bmp, ".bmp"]]) {
      const link = document.createElement("a");
      link.href = url;
      link.download = `card-${side.side}${suffix}`;
      link.textContent = `${t().download} ${label}`;
      caption.append(link);
    }
  }
}

function showPictures(sides) {
  const pictures = $("pictures");
  pictures.replaceChildren();
  for (const side of sides) {
    const figure = document.createElement("figure");
    Object.assign(figure.dataset, { side: side.side, width: side.width, height: side.height, png: side.png,
                                    bmp: side.bmp });
    const image = document.createElement("img");
    image.src = side.png;
    image.alt = `${t().side} ${side.side + 1}`;
    image.dataset.side = side.side;
    figure.append(image, document.createElement("figcaption"));
    pictures.append(figure);
  }
  renderPictureCaptions();
}

async function scan() {
  scanning = true;
  renderStatus();
  showMessage({ key: "scanning" });
  const threshold = Number.parseInt($("threshold").value, 10);
  const answer = await command("/api/v1/scan", { threshold: Number.isInteger(threshold) ? threshold : 80 });
  scanning = false;
  if (answer.ok) {
    showPictures(answer.json.sides);
    showMessage({ key: "scanned" });
  } else {
    showMessage(failureOf(answer.json));
  }
  await refreshStatus();
}

function renderLog() {
  const log = $("event-log");
  log.replaceChildren();
  for (const { time, name, data } of loggedEvents) {
    const item = document.createElement("li");
    const failed = name === "scan-finished" && !data.ok;
    const detail = name === "port-closed" ? ` (${data.by})`
      : failed ? ` (${failureText(data.error, data.deviceError)})` : "";
    item.textContent = `${time.toLocaleTimeString()} ${t().eventNames[name] || name}${detail}`;
    log.append(item);
  }
}

function logEvent(name, data) {
  loggedEvents.unshift({ time: new Date(), name, data });
  if (loggedEvents.length > 100) loggedEvents.pop();
  renderLog();
}

function listen() {
  const stream = new EventSource("/api/v1/events");
  stream.onopen = () => {
    $("stream").dataset.text = "streamOn";
    $("stream").className = "badge on";
    $("stream").textContent = t().streamOn;
    refreshStatus();
  };
  stream.onerror = () => {
    $("stream").dataset.text = "streamOff";
    $("stream").className = "badge off";
    $("stream").textContent = t().streamOff;
  };
  for (const name of EVENT_NAMES) {
    stream.addEventListener(name, (event) => {
      logEvent(name, JSON.parse(event.data));
      refreshStatus();
    });
  }
}

$("open-port").addEventListener("click", () => portCommand("/api/v1/port/open", "opened"));
$("close-port").addEventListener("click", () => portCommand("/api/v1/port/close", "closed"));
$("scan").addEventListener("click", scan);
$("lang-zh").addEventListener("click", () => setLanguage("zh-CN"));
$("lang-en").addEventListener("click", () => setLanguage("en"));
setLanguage(language);
refreshStatus();
listen();
