#pragma once
// Opening documents and web pages with the program the desktop associates with them. Everything the
// program hands to the desktop goes through one shell object, so that tests can see what was opened.
#include <QList>
#include <QUrl>

namespace galv {

class IShell {
public:
    virtual ~IShell() = default;
    // Returns false when the desktop could not open it.
    virtual bool Open(const QUrl& url) = 0;
    bool OpenFile(const QString& fileName) { return Open(QUrl::fromLocalFile(fileName)); }
};

// QDesktopServices::openUrl.
class TDesktopShell : public IShell {
public:
    bool Open(const QUrl& url) override;
};

// For tests: remembers what it was asked to open and opens nothing.
class TRecordingShell : public IShell {
public:
    bool Open(const QUrl& url) override {
        opened.push_back(url);
        return true;
    }
    QList<QUrl> opened;
};

IShell& Shell();
// Installs a shell (not owned); nullptr goes back to the desktop's.
void SetShell(IShell* shell);

}  // namespace galv
