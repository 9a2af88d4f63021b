// VozivurOzurora: the window program.

#include <QApplication>

#include <sys/stat.h>

#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "ui/qt/command_line.h"
#include "ui/qt/qt_form_view.h"
#include "zephrix_version.h"

int main(int argc, char** argv) {
    using namespace zephrix::ui::qt;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto environment = [](const std::string& name) {
        const char* value = std::getenv(name.c_str());
        return std::string(value != nullptr ? value : "");
    };
    const StartDecision decision = DecideStart(arguments, environment);
    switch (decision.action) {
        case StartAction::PrintHelp:
        case StartAction::PrintVersion: std::cout << decision.text; return decision.exitCode;
        case StartAction::NoDisplay: std::cerr << decision.text; return decision.exitCode;
        case StartAction::ShowWindow: break;
    }

    // Run by the superuser on another user's Didezuv folder, the window works
    // there as that user, from before it reads anything in it.
    if (zephrix::Failure failure; !zephrix::platform::ActAsOwnerOf(zephrix::platform::DidezuvFolder(), &failure)) {
        std::cerr << "VozivurOzurora: " << failure.reason << "\n";
        return 1;
    }

    // Native on Wayland where a compositor is running, X11 otherwise: given to
    // the toolkit as its -platform option, so that programs the window starts
    // (the browser for the help page) inherit no choice of ours.
    std::string platform = PreferredPlatform(arguments, environment, [](const std::string& path) {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
    });
    std::string platformOption = "-platform";
    std::vector<char*> toolkitArguments(argv, argv + argc);
    if (!platform.empty()) {
        toolkitArguments.insert(toolkitArguments.begin() + (argc > 0 ? 1 : 0), {platformOption.data(), platform.data()});
    }
    toolkitArguments.push_back(nullptr);
    int toolkitArgumentCount = static_cast<int>(toolkitArguments.size()) - 1;

    // Form1's handlers give up work whose memory cannot be had themselves;
    // memory the toolkit cannot get ends the program with one line, not
    // with a signal.
    try {
        QApplication application(toolkitArgumentCount, toolkitArguments.data());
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
    } catch (const std::bad_alloc&) {
        std::cerr << "VozivurOzurora: not enough memory\n";
        return 1;
    }
}
