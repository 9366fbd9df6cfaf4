// The HTTP download component of the update check: one GET at a time through Qt's network access
// on the thread that owns it (the main thread). The request runs while the event loop does; its end
// comes back from the event loop through OnDoneString or OnError.
//
// The answer is outside input, so the component
//   - reads at most MaxResponseBytes and ends the request as a failure beyond that;
//   - ends the request as a failure on any certificate error (none is ever ignored);
//   - follows redirects only within the scheme of the address (http to https and back is refused);
//   - gives up after Timeout without progress.
// The proxy password goes to the proxy and nowhere else: nothing here logs the proxy settings.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

namespace kelvara {

class THTTPGet : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 MaxResponseBytes = 1024 * 1024;

    explicit THTTPGet(QObject* parent = nullptr);
    ~THTTPGet() override;

    std::string URL;
    // The HTTP proxy as "host[:port]" (port 80 when left out); "http://host:port" and the list form
    // "http=host:port https=..." are read too. Empty: no proxy.
    std::string Proxy;
    std::string ProxyUsername;
    std::string ProxyPassword;
    std::string UserAgent;
    std::string AcceptTypes = "*/*";
    std::chrono::milliseconds Timeout{60000};

    // The answer's body, bytes as received.
    std::function<void(QObject* sender, const std::string& response)> OnDoneString;
    // No connection, an HTTP failure status, a proxy refusal, a certificate error, a refused
    // redirect, an answer too large or too slow. ErrorText says which.
    std::function<void(QObject* sender)> OnError;

    // Starts the request; does nothing while one is running.
    void GetString();
    // Ends a running request; neither event follows.
    void Abort();
    bool Busy() const { return !reply_.isNull(); }
    // Why the last request failed, in words; empty after a success.
    const std::string& ErrorText() const { return errorText_; }

private:
    void ReadAvailable();
    void Redirected(const QUrl& url);
    void Finished();
    // Ends the running request without a reply of its own to come.
    void DropReply();
    void Fail(const std::string& reason);

    QNetworkAccessManager* manager_;
    QPointer<QNetworkReply> reply_;
    QByteArray body_;
    QString scheme_;  // the address's: redirects stay within it
    std::string errorText_;
};

}  // namespace kelvara
