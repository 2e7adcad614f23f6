// The program body: the command line, the application, its window (and, on
// request, the history window beside it), the event loop.

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QTranslator>
#include <cstdio>
#include <memory>

#include "app/icon.h"
#include "charts/history_window.h"
#include "main/tform1.h"
#include "output.h"
#include "toolkit/qt/fonts.h"
#include "version.h"

namespace {

QIcon ApplicationIcon() {
  QPixmap pixmap(kIconGrid, kIconGrid);
  QPainter painter(&pixmap);
  DrawApplicationIcon(painter);
  painter.end();
  return QIcon(pixmap);
}

constexpr const char* kHelp =
    "Usage: rechtecke [--history]\n"
    "\n"
    "An evolutionary search arranges equal squares inside a picture so that they\n"
    "overlap as little as possible; the window shows the best layout generation by\n"
    "generation. For searches without a window see rechtecke-trace and\n"
    "rechtecke-experiment.\n"
    "\n"
    "Options:\n"
    "  --history   open the window \"Verlauf\" beside it: the best total of the\n"
    "              current search per generation, as a chart\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n"
    "Qt's own options (-platform NAME, -style NAME, ...) are passed on to Qt.\n";

// Whether Qt can find a display: a desktop session's DISPLAY or
// WAYLAND_DISPLAY, or a platform chosen explicitly.
bool HasDisplay(const QCommandLineParser& parser) {
  return parser.isSet(QStringLiteral("platform")) || !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

int Print(const char* text) {
  try {
    TOutput out;
    out.Write(text);
    out.Flush();
    return 0;
  } catch (const TOutputError& e) {
    std::fprintf(stderr, "rechtecke: %s\n", e.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help(QStringLiteral("help"));
  const QCommandLineOption version(QStringLiteral("version"));
  const QCommandLineOption history(QStringLiteral("history"));
  parser.addOptions({help, version, history});
  // Qt's own options, which QApplication takes out of the arguments.
  for (const char* name : {"platform", "style", "display", "qwindowgeometry", "qwindowtitle",
                           "stylesheet", "qwindowicon", "reverse", "session"}) {
    QCommandLineOption qt(QString::fromLatin1(name));
    if (std::string_view(name) != "reverse") qt.setValueName(QStringLiteral("value"));
    qt.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(qt);
  }
  if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty()) {
    const QString why = parser.errorText().isEmpty()
                            ? QStringLiteral("unexpected argument '%1'")
                                  .arg(parser.positionalArguments().constFirst())
                            : parser.errorText();
    std::fprintf(stderr, "rechtecke: %s (see --help)\n", qPrintable(why));
    return 2;
  }
  if (parser.isSet(help)) return Print(kHelp);
  if (parser.isSet(version))
    return Print((std::string("rechtecke ") + kRechteckeVersion + "\n").c_str());
  if (!HasDisplay(parser)) {
    std::fprintf(stderr,
                 "rechtecke: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are "
                 "unset); start it in a desktop session, or use rechtecke-trace or "
                 "rechtecke-experiment for searches without a window\n");
    return 1;
  }

  QApplication app(argc, argv);
  QApplication::setWindowIcon(ApplicationIcon());
  // Qt's own texts (file dialogs, a scroll bar's menu) in the system's language.
  QTranslator qtTexts;
  if (qtTexts.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtTexts);
  }
  RegisterTahoma();

  TForm1 Form1;
  Form1.show();
  std::unique_ptr<THistoryWindow> historyWindow;
  if (parser.isSet(history)) {
    historyWindow = std::make_unique<THistoryWindow>(Form1);
    historyWindow->move(Form1.frameGeometry().topRight() + QPoint(16, 0));
    historyWindow->show();
  }
  return QApplication::exec();
}
