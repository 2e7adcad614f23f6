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
#include "history/history_window.h"
#include "population/population_window.h"
#include "session.h"
#include "toolkit/output.h"
#include "toolkit/quoting.h"
#include "version.h"
#include "window/fonts.h"
#include "window/tform1.h"

using namespace rechtecke;

namespace {

QIcon ApplicationIcon() {
  QPixmap pixmap(kIconGrid, kIconGrid);
  QPainter painter(&pixmap);
  DrawApplicationIcon(painter);
  painter.end();
  return QIcon(pixmap);
}

constexpr const char* kHelp =
    "Usage: rechtecke [--history] [--population] [Qt options]\n"
    "\n"
    "An evolutionary search arranges equal squares inside a picture so that they\n"
    "overlap as little as possible; the window shows the best layout generation by\n"
    "generation. For searches without a window see rechtecke-trace and\n"
    "rechtecke-experiment.\n"
    "\n"
    "Options:\n"
    "  --history   open the window \"Verlauf\" beside it: the best total of the\n"
    "              current search per generation, as a chart\n"
    "  --population\n"
    "              open the window \"Population\" beside it: the ten layouts of\n"
    "              the current generation with their totals, the kept one and\n"
    "              how the others were bred from it\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n"
    "Qt's own options are accepted and go to Qt: -platform NAME, -display DISPLAY,\n"
    "-geometry WxH+X+Y, -style NAME, -reverse and the others Qt documents.\n"
    "\n"
    "SIGTERM and SIGHUP close the window as its close button does.\n";

// The options Qt documents for every program and for X11, and whether each
// takes a value. QApplication takes them out of the arguments and acts on
// them; they are known here so that they pass the check for wrong arguments,
// which has to run before any display is opened.
struct TQtOption {
  const char* Name;
  bool Value;
};
constexpr TQtOption kQtOptions[] = {{"platform", true},      {"platformpluginpath", true},
                                    {"platformtheme", true}, {"plugin", true},
                                    {"qmljsdebugger", true}, {"qwindowgeometry", true},
                                    {"qwindowicon", true},   {"qwindowtitle", true},
                                    {"reverse", false},      {"session", true},
                                    {"style", true},         {"stylesheet", true},
                                    {"widgetcount", false},  {"display", true},
                                    {"geometry", true},      {"title", true},
                                    {"icon", true},          {"name", true},
                                    {"visual", true},        {"sync", false},
                                    {"nograb", false},       {"dograb", false}};

// Whether Qt can find a display: a desktop session's DISPLAY or
// WAYLAND_DISPLAY, or a platform or display chosen explicitly.
bool HasDisplay(const QCommandLineParser& parser) {
  return parser.isSet(QStringLiteral("platform")) || parser.isSet(QStringLiteral("display")) ||
         !qEnvironmentVariableIsEmpty("DISPLAY") ||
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
    SayError("rechtecke", e.what());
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
  const QCommandLineOption population(QStringLiteral("population"));
  parser.addOptions({help, version, history, population});
  for (const TQtOption& option : kQtOptions) {
    QCommandLineOption qt(QString::fromLatin1(option.Name));
    if (option.Value) qt.setValueName(QStringLiteral("value"));
    qt.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(qt);
  }
  if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty()) {
    const std::string why =
        parser.errorText().isEmpty()
            ? "unexpected argument " +
                  Quoted(parser.positionalArguments().constFirst().toStdString())
            : parser.errorText().toStdString();
    SayError("rechtecke", why + " (see --help)");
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

  // From here on, a display that cannot be opened or is lost ends the
  // program with one line of its own and exit code 1.
  CatchDisplayFailures(DisplayToTry(parser.value(QStringLiteral("platform")),
                                    parser.value(QStringLiteral("display"))));
  QApplication app(argc, argv);
  DisplayOpened();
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
    historyWindow = std::make_unique<THistoryWindow>(Form1.Search(), *Form1.ImagePaint);
    // Where the window system lets a program place its windows (X11); under
    // Wayland the compositor places it.
    historyWindow->move(Form1.frameGeometry().topRight() + QPoint(16, 0));
    historyWindow->show();
  }
  std::unique_ptr<TPopulationWindow> populationWindow;
  if (parser.isSet(population)) {
    populationWindow = std::make_unique<TPopulationWindow>(Form1.Search());
    // Below the main window, out of the history window's way.
    populationWindow->move(Form1.frameGeometry().bottomLeft() + QPoint(0, 16));
    populationWindow->show();
  }
  // Logout and the like close the window the way its close button does.
  TTerminationSignals termination;
  QObject::connect(&termination, &TTerminationSignals::Received, &Form1,
                   [&Form1] { Form1.close(); });
  return QApplication::exec();
}
