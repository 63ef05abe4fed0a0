#pragma once
// Opening documents and web pages with the program the desktop associates with them. Everything the
// program hands to the desktop goes through one shell object, so that tests can see what was opened.
#include <QList>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace galv {

class IShell {
public:
    virtual ~IShell() = default;
    // Returns false when the desktop could not open it.
    virtual bool Open(const QUrl& url) = 0;
    bool OpenFile(const QString& fileName) { return Open(QUrl::fromLocalFile(fileName)); }
    // Opens it without waiting for the opener; when the desktop finds no program for it (the opener
    // cannot be started, or it ends with a failure), failed runs later from the event loop.
    virtual void OpenWatched(const QUrl& url, std::function<void()> failed) {
        if (!Open(url) && failed) failed();
    }
    // A new message of the desktop's mail program with the file attached; false when there is none.
    virtual bool MailAttachment(const QString& fileName) {
        (void)fileName;
        return false;
    }
};

// QDesktopServices::openUrl.
class TDesktopShell : public IShell {
public:
    bool Open(const QUrl& url) override;
    // xdg-open run as a process of its own, its exit status read when it ends: QDesktopServices
    // reports success as soon as xdg-open starts, even when it then finds no program (exit 3).
    // Without xdg-open, QDesktopServices::openUrl's answer.
    void OpenWatched(const QUrl& url, std::function<void()> failed) override;
    // xdg-email --attach.
    bool MailAttachment(const QString& fileName) override;
};

// For tests: remembers what it was asked to open and opens nothing.
class TRecordingShell : public IShell {
public:
    bool Open(const QUrl& url) override {
        opened.push_back(url);
        return true;
    }
    bool MailAttachment(const QString& fileName) override {
        mailed.push_back(fileName);
        return mailClient;
    }
    QList<QUrl> opened;
    QStringList mailed;
    bool mailClient = true;
};

IShell& Shell();
// Installs a shell (not owned); nullptr goes back to the desktop's.
void SetShell(IShell* shell);

}  // namespace galv
