#include "shell/gui/SessionEnd.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>

#include <csignal>
#include <exception>
#include <iostream>
#include <vector>

#include "Common/Logging.h"
#include "platform/TerminationSignals.h"
#include "shell/gui/Application.h"
#include "shell/gui/BaseForm.h"
#include "shell/gui/DefaultForm.h"

namespace kelvara {

namespace {

TdefaultForm* MainWindow()
{
    return dynamic_cast<TdefaultForm*>(TBaseFormCore::MainForm());
}

std::string SignalName(int signal)
{
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    default: return "signal " + std::to_string(signal);
    }
}

// Closes what waits for an answer: the open menus, then the modal dialogs, each of whose event
// loops ends with it (a loop that runs before the program's own, such as the first start's
// language dialog, is not ended by TApplication::Terminate).
void CloseOpenDialogs()
{
    for (int guard = 0; guard < 16 && QApplication::activePopupWidget(); ++guard)
        QApplication::activePopupWidget()->close();
    std::vector<QPointer<QDialog>> dialogs;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
            dialogs.emplace_back(dialog);
    for (const QPointer<QDialog>& dialog : dialogs)
        if (dialog)
            dialog->done(QDialog::Rejected);
}

}  // namespace

int TUnansweredDialogs::Show(const std::string& caption, const std::string& text, TMsgDlgType, unsigned buttons, int)
{
    LogFmt("Not shown (%s): \"%s\": %s", {reason_, caption, text}, lvInfo);
    if (buttons & mbCancel)
        return mrCancel;
    if (buttons & mbNo)
        return mrNo;
    return mrOk;
}

void EndWithoutQuestions(const std::string& reason)
{
    if (!Application().RequestEndWithoutQuestions()) {
        LogFmt("%s while the program ends already", {reason}, lvInfo);
        return;
    }
    LogFmt("%s: the program saves what closing saves and ends, asking nothing", {reason}, lvInfo);
    // Lives to the end of the process: the program's main restores its own seam only at its end.
    static TUnansweredDialogs unanswered("the program ends");
    TMessageDialogs::setCurrent(&unanswered);
    SetModalRunner([](QDialog&) { return int(QDialog::Rejected); });
    Application().Terminate();
    CloseOpenDialogs();
}

struct TSessionEnd::Impl {
    std::unique_ptr<platform::TerminationSignals> watch;
    QMetaObject::Connection commitData;
};

TSessionEnd::TSessionEnd() : impl_(std::make_unique<Impl>())
{
    try {
        impl_->watch = std::make_unique<platform::TerminationSignals>([](int signal) {
            RunGuarded([signal] { EndWithoutQuestions(SignalName(signal) + " received"); });
        });
    } catch (const std::exception& e) {
        // The program still runs; a signal then ends it as it always did. (Made before the log.)
        std::cerr << "cannot watch for the signals that end the program: " << e.what() << std::endl;
    }
#ifndef QT_NO_SESSIONMANAGER
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    impl_->commitData = QObject::connect(app, &QGuiApplication::commitDataRequest, [](QSessionManager& manager) {
        RunGuarded([&manager] {
            TdefaultForm* form = MainWindow();
            if (!form || Application().Terminated())
                return;
            // Interaction is asked for only when there is a question to ask.
            const bool mayAsk = form->hasChanged() && manager.allowsInteraction();
            const bool saved = form->saveForSession(mayAsk);
            if (mayAsk)
                manager.release();
            if (!saved)
                manager.cancel();
        });
    });
#endif
}

TSessionEnd::~TSessionEnd()
{
    QObject::disconnect(impl_->commitData);
}

}  // namespace kelvara
