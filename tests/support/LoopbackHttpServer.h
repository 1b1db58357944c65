#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMap>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <functional>

namespace quillet::test {

// Runs the event loop until `done` holds or `timeoutMs` passed; true when it holds.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::usleep(500);
  }
  return true;
}

// A tiny HTTP/1.0 server on a loopback address (127.0.0.1 unless given) for tests: answers GET requests
// from a table of paths, 404 for the rest, and closes each connection after the answer. No traffic
// leaves the machine.
class LoopbackHttpServer {
 public:
  static constexpr qint64 kNoLength = -2;

  struct Response {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/octet-stream";
    qint64 contentLength = -1;  // announced length; -1 means the body's size, kNoLength sends no length
    QUrl location{};            // sent as the Location header when set (for a redirect)
    QByteArray reason{};        // the status line's reason phrase; empty: the usual one
    // A slow or stalled server: the body goes out one byte every `trickleMs`, or never with
    // `withholdBody`; the connection stays open meanwhile.
    int trickleMs = 0;
    bool withholdBody = false;
  };

  explicit LoopbackHttpServer(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost)) {
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    if (address.isLoopback()) server_.listen(address, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
    });
  }

  bool isListening() const { return server_.isListening(); }
  void route(const QString& path, const Response& response) { routes_[path] = response; }
  QUrl url(const QString& path) const {
    return QUrl(QStringLiteral("http://%1:%2%3").arg(server_.serverAddress().toString()).arg(server_.serverPort()).arg(path));
  }
  const QStringList& requestedPaths() const { return requested_; }

  // A port on which nothing listens, for refused connections.
  static quint16 refusedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
  }

 private:
  void serve(QTcpSocket* socket) {
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
      QByteArray& request = pending_[socket];
      request += socket->readAll();
      if (!request.contains("\r\n\r\n")) return;
      const QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
      const QString path = first.size() > 1 ? QUrl::fromPercentEncoding(first[1]) : QString();
      pending_.remove(socket);
      requested_ << path;
      Response response;
      if (routes_.contains(path)) {
        response = routes_.value(path);
      } else {
        response.status = 404;
        response.body = "not here";
      }
      const qint64 length = response.contentLength >= 0 ? response.contentLength : response.body.size();
      QByteArray head = "HTTP/1.0 " + QByteArray::number(response.status) + " " +
                        (response.reason.isEmpty() ? reason(response.status) : response.reason) +
                        "\r\nContent-Type: " + response.contentType + "\r\n";
      if (response.contentLength != kNoLength) head += "Content-Length: " + QByteArray::number(length) + "\r\n";
      if (!response.location.isEmpty()) head += "Location: " + response.location.toEncoded() + "\r\n";
      head += "Connection: close\r\n\r\n";
      if (response.withholdBody) {
        socket->write(head);
      } else if (response.trickleMs > 0) {
        socket->write(head);
        trickle(socket, response.body, response.trickleMs);
      } else {
        socket->write(head + response.body);
        socket->disconnectFromHost();
      }
    });
  }

  static void trickle(QTcpSocket* socket, const QByteArray& body, int intervalMs) {
    auto* timer = new QTimer(socket);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent = qsizetype(0)]() mutable {
      if (sent < body.size()) socket->write(body.mid(sent++, 1));
      if (sent >= body.size()) {
        timer->stop();
        socket->disconnectFromHost();
      }
    });
    timer->start(intervalMs);
  }

  static QByteArray reason(int status) {
    switch (status) {
      case 200: return "OK";
      case 301: return "Moved Permanently";
      case 302: return "Found";
      case 404: return "Not Found";
      default: return "Status";
    }
  }

  QTcpServer server_;
  QMap<QString, Response> routes_;
  QMap<QTcpSocket*, QByteArray> pending_;
  QStringList requested_;
};

}  // namespace quillet::test
