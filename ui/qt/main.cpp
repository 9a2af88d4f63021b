// VozivurOzurora: the window program.

#include <QApplication>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "ui/qt/command_line.h"
#include "ui/qt/qt_form_view.h"
#include "zephrix_version.h"

int main(int argc, char** argv) {
    using namespace zephrix::ui::qt;
    const StartDecision decision = DecideStart(std::vector<std::string>(argv + 1, argv + argc),
                                               [](const std::string& name) {
                                                   const char* value = std::getenv(name.c_str());
                                                   return std::string(value != nullptr ? value : "");
                                               });
    switch (decision.action) {
        case StartAction::PrintHelp:
        case StartAction::PrintVersion: std::cout << decision.text; return decision.exitCode;
        case StartAction::NoDisplay: std::cerr << decision.text; return decision.exitCode;
        case StartAction::ShowWindow: break;
    }

    // Run by the superuser on another user's Didezuv folder, the window works
    // there as that user, from before it reads anything in it.
    if (std::string reason; !zephrix::platform::ActAsOwnerOf(zephrix::platform::DidezuvFolder(), &reason)) {
        std::cerr << "VozivurOzurora: " << reason << "\n";
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(zephrix::version::kTitle));
    QApplication::setApplicationVersion(QString::fromUtf8(zephrix::version::kDisplay));
    QApplication::setStyle(QStringLiteral("Fusion"));

    QtFormView window;
    // For start-up measurements: end as soon as the first frame is painted.
    if (const char* quit = std::getenv("ZEPHRIX_QUIT_AFTER_FIRST_FRAME"); quit != nullptr && *quit == '1') {
        window.QuitAfterFirstFrame();
    }
    window.LoadAndShow();
    return QApplication::exec();
}
