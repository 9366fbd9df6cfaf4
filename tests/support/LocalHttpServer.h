// A small HTTP server on 127.0.0.1 (a free port) for tests that make real requests. It reads the
// head of each request, records it and writes what the test's handler answers, then closes the
// connection. It runs on the test's thread: requests are served while the test runs the event
// loop (test::WaitFor). Header-only; the including test links Qt6::Network.
#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvara::test {

struct HttpRequest {
    std::string method, target;
    std::map<std::string, std::string> headers;  // names in lower case

    std::string header(const std::string& lowerName) const
    {
        const auto it = headers.find(lowerName);
        return it == headers.end() ? std::string() : it->second;
    }
};

// A whole response: status line, the extra header lines, Content-Length and "Connection: close".
inline QByteArray HttpResponse(int status, std::string_view reason, const QByteArray& body,
                               const std::vector<std::string>& headerLines = {})
{
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
    for (const std::string& line : headerLines) head += line + "\r\n";
    head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    return QByteArray::fromStdString(head) + body;
}

class LocalHttpServer {
public:
    // The raw bytes to answer a request with; empty: answer nothing and keep the connection open.
    using Handler = std::function<QByteArray(const HttpRequest&)>;

    explicit LocalHttpServer(Handler handler) : handler_(std::move(handler))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) Accept(socket);
        });
    }

    quint16 port() const { return server_.serverPort(); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port()); }
    const std::vector<HttpRequest>& requests() const { return requests_; }
    // Connections the clients still hold open.
    int openConnections() const { return open_; }

private:
    void Accept(QTcpSocket* socket)
    {
        ++open_;
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            --open_;
            socket->deleteLater();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            const HttpRequest request = Parse(buffer->left(end).toStdString());
            buffer->remove(0, end + 4);
            requests_.push_back(request);
            const QByteArray answer = handler_(request);
            if (answer.isEmpty()) return;
            socket->write(answer);
            socket->disconnectFromHost();
        });
    }

    static HttpRequest Parse(const std::string& head)
    {
        HttpRequest request;
        std::size_t lineEnd = head.find("\r\n");
        const std::string first = head.substr(0, lineEnd);
        const std::size_t space1 = first.find(' ');
        const std::size_t space2 = first.find(' ', space1 + 1);
        request.method = first.substr(0, space1);
        request.target = first.substr(space1 + 1, space2 - space1 - 1);
        while (lineEnd != std::string::npos) {
            const std::size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon);
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::size_t value = colon + 1;
            while (value < line.size() && line[value] == ' ') ++value;
            request.headers[name] = line.substr(value);
        }
        return request;
    }

    Handler handler_;
    QTcpServer server_;
    std::vector<HttpRequest> requests_;
    int open_ = 0;
};

}  // namespace kelvara::test
