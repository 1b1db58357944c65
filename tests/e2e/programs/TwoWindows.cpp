// One process, two top-level windows, like a terminal or an editor that opens every window in one
// process. The titles come from the command line; a line "N TITLE" on standard input gives
// window N (1 or 2) a new title, the way switching tabs or folders does, with no input event.
#include <QApplication>
#include <QLabel>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");  // the tests run with the offscreen platform otherwise
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("QuilletTwoWindows"));
  const QStringList args = QApplication::arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: %s TITLE1 TITLE2\n", argc > 0 ? argv[0] : "two-windows");
    return 2;
  }
  QLabel first(QStringLiteral("first")), second(QStringLiteral("second"));
  QLabel* windows[] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    windows[i]->setWindowTitle(args[i + 1]);
    windows[i]->setGeometry(20 + 380 * i, 300, 320, 160);
    windows[i]->show();
  }
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QByteArray pending;
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      QApplication::quit();
      return;
    }
    pending.append(buffer, n);
    for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
      const QString line = QString::fromUtf8(pending.left(end));
      const int index = line.section(QLatin1Char(' '), 0, 0).toInt();
      if (index == 1 || index == 2) windows[index - 1]->setWindowTitle(line.section(QLatin1Char(' '), 1));
    }
  });
  return QApplication::exec();
}
