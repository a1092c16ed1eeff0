// The helpers of window_probe.h.
#include "window_probe.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>
#include <QtEndian>

#include "control_ids.h"

namespace demo_qt_test {

// Reads and drives the demo window's widgets through their numeric control ids: an id written as
// decimal text is the object name of a direct child of the window. The pane, list, state and click
// helpers all go through that one lookup and use its result without a null test, so the window
// must already hold the control. The desktop recorder and the BMP check stand apart: one stores
// what the window asks of the desktop, the other reads a picture file's bytes and returns the
// first thing wrong.
QWidget* Control(QWidget& window, int id) {
  return window.findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

QString CommandStates(QWidget& window) {
  QString states;
  for (int id : {demo::kOpenPortButton, demo::kClosePortButton, demo::kReadPictureButton, demo::kPictureList,
                 demo::kOpenPictureButton}) {
    states += Control(window, id)->isEnabled() ? 'E' : '-';
  }
  return states;
}

QString PaneText(QWidget& window, int id) {
  return qobject_cast<QPlainTextEdit*>(Control(window, id))->toPlainText();
}

QStringList LogMessages(QWidget& window) {
  QStringList lines = PaneText(window, demo::kLogPane).split('\n');
  // "b\na\n" splits into "b", "a" and an empty piece, which is dropped here. An empty pane splits
  // into one empty piece, so it yields an empty list.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();  // after the last message
  return lines;
}

QStringList ListEntries(QWidget& window) {
  auto* list = qobject_cast<QComboBox*>(Control(window, demo::kPictureList));
  QStringList entries;
  for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
  return entries;
}

QString SelectedEntry(QWidget& window) {
  return qobject_cast<QComboBox*>(Control(window, demo::kPictureList))->currentText();
}

void Click(QWidget& window, int id) { QTest::mouseClick(Control(window, id), Qt::LeftButton); }

void ProcessEvents() { QCoreApplication::processEvents(); }

// The callbacks capture this, so the recorder must stay alive and in place as long as the window
// can call them.
demo_qt::DesktopServices DesktopRecorder::Services() {
  demo_qt::DesktopServices services;
  services.openFile = [this](const QString& path, demo::ShellOpen how) {
    opened.emplace_back(path, how);
    return openSucceeds;
  };
  services.showMessage = [this](QWidget*, const QString& text, const QString& caption) {
    messages.emplace_back(text, caption);
  };
  return services;
}

QString CheckGreyBmp(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return path + ": cannot be read";
  const QByteArray bytes = file.readAll();
  constexpr int kHeaders = 14 + 40;
  constexpr int kPalette = 256 * 4;
  // At least 54 + 1024 = 1078 bytes must be present, which keeps the fixed-offset header and
  // palette reads below inside the buffer.
  if (bytes.size() < kHeaders + kPalette || !bytes.startsWith("BM")) return path + ": not a BMP file";
  const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
  const quint32 fileSize = qFromLittleEndian<quint32>(data + 2);
  const quint32 pixelOffset = qFromLittleEndian<quint32>(data + 10);
  const qint32 width = qFromLittleEndian<qint32>(data + 18);
  const qint32 height = qFromLittleEndian<qint32>(data + 22);
  const quint16 bitCount = qFromLittleEndian<quint16>(data + 28);
  if (bitCount != 8) return QStringLiteral("%1: %2 bits a pixel").arg(path).arg(bitCount);
  if (fileSize != static_cast<quint32>(bytes.size())) return path + ": the header's size is not the file's";
  if (width <= 0 || height == 0) return path + ": empty picture";
  for (int i = 0; i < 256; ++i) {
    const uchar* entry = data + kHeaders + 4 * i;
    if (entry[0] != i || entry[1] != i || entry[2] != i) return path + ": the palette is not grey";
  }
  // Rows are padded to 4 bytes: a width of 5 gives (5 + 3) / 4 * 4 = 8.
  const qint64 stride = (static_cast<qint64>(width) + 3) / 4 * 4;
  // A negative height marks a top-down BMP; its size is the row count.
  const qint64 rows = height < 0 ? -static_cast<qint64>(height) : height;
  if (pixelOffset < static_cast<quint32>(kHeaders + kPalette) || pixelOffset + stride * rows > fileSize)
    return path + ": the pixels do not fit the file";
  return QString();
}

}  // namespace demo_qt_test
