// The main window's DDE conversation on a local socket: another program (or a script with socat)
// connects, writes one macro in UTF-8 and closes its side; the macro
//   [FileOpen("document path")]
// opens the document. The socket is <runtime folder>/<program base name>.<topic> ("kelvapp.AppDDE")
// and only its user may connect. A client cannot hold the server up: each connection has a time
// limit and a size limit, and only a few may be open at once; the rest are closed unread.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QLocalServer;
class QLocalSocket;

namespace kelvara {

// The document name of a macro that begins with exactly '[FileOpen("': the text after it, at most
// 255 characters, up to the next double quote. Nothing for a macro of any other form, or one that
// names no document ('[FileOpen("")]').
std::optional<std::string> ParseFileOpenMacro(std::string_view macro);

// Runs one macro: opens its document, or shows text 2190 "Invalid DDE message %s".
void ExecuteDdeMacro(std::string_view macro, const std::function<void(const std::string&)>& openFile);

// The program file's base name ("kelvapp"), the DDE service name.
std::string DdeServiceName();

class TDdeServer : public QObject {
    Q_OBJECT

public:
    struct Limits {
        qint64 maxMacroBytes = 64 * 1024;
        int timeoutMs = 5000;  // from connection to the client's end of writing
        int maxConnections = 8;
    };

    TDdeServer(std::string service, std::string topic, QObject* parent = nullptr);
    TDdeServer(std::string service, std::string topic, Limits limits, QObject* parent = nullptr);
    ~TDdeServer() override;

    // XDG_RUNTIME_DIR when it is a private folder, else the private TEMP folder; with a delimiter.
    static std::string RuntimeFolder();
    std::string socketPath() const { return socketPath_; }

    // Starts listening. A socket left by a copy that ended without removing it is replaced; one
    // that a running copy answers on is left to it. False (logged) when not listening.
    bool listen();
    // Stops listening and removes the socket, so that another copy may serve it.
    void close();

signals:
    // One complete macro, as the client wrote it (never empty: a conversation without one is none).
    void macroReceived(const QString& macro);

private:
    void acceptConnections();
    void finish(QLocalSocket* socket);
    void drop(QLocalSocket* socket, const char* reason);

    std::string socketPath_;
    Limits limits_;
    QLocalServer* server_;
    int open_ = 0;
};

}  // namespace kelvara
