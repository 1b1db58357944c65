#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace quillet {

// A URL string held to RFC 2396 (with RFC 2732 brackets around an IPv6 host), split the way
// Foundation's URL splits it. A blank, a character outside ASCII, a lone "%" or any other
// character that a URL must escape makes the string no URL at all. QUrl is too forgiving for
// the note-file layout: whether a document id parses decides where its note lives.
class StrictURL {
 public:
  static std::optional<StrictURL> parse(const QString& text);

  // Whether `text` starts with "<scheme>:" before any "/", "?" or "#", the scheme being a letter
  // followed by letters, digits, "+", "-" and ".". Says nothing about the rest of the string.
  static bool hasSchemePrefix(const QString& text);

  const QString& string() const { return string_; }
  const std::optional<QString>& scheme() const { return scheme_; }
  const std::optional<QString>& user() const { return user_; }
  // Percent-decoded, without the brackets of an IPv6 literal; absent when the authority is empty.
  const std::optional<QString>& host() const { return host_; }
  const std::optional<int>& port() const { return port_; }
  // Percent-decoded and without its trailing slash ("/" stays "/"); empty for an opaque URL such
  // as "mailto:ann@example.org". A path whose escapes do not decode to UTF-8 stays escaped.
  const QString& path() const { return path_; }
  // As written (still escaped), like Foundation's query.
  const std::optional<QString>& query() const { return query_; }
  const std::optional<QString>& fragment() const { return fragment_; }
  // The last path component's text after its last ".", or empty.
  QString pathExtension() const;

  // A file URL of `path`, as Foundation's URL(fileURLWithPath:) makes it: a relative path is
  // resolved against the current folder, an existing folder gets a trailing slash. No value for
  // an empty path or one holding NUL, which can name no file.
  static std::optional<QUrl> fileURLWithPath(const QString& path);

 private:
  QString string_;
  std::optional<QString> scheme_;
  std::optional<QString> user_;
  std::optional<QString> host_;
  std::optional<int> port_;
  QString path_;
  std::optional<QString> query_;
  std::optional<QString> fragment_;
};

}  // namespace quillet
