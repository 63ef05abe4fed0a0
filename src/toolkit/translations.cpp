#include "toolkit/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "ground/messages/messages.h"

namespace galv {

namespace {

// Qt's Slovak files leave the standard buttons of its dialogs (Cancel of the file dialog, Yes and No
// of its overwrite question) and the file dialog's types untranslated; the message table gives them.
class TStandardButtonTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*, int) const override {
        if (!context || !sourceText) return {};
        if (qstrcmp(context, "QAbstractFileIconProvider") == 0) {
            static const struct {
                const char* source;
                MsgId text;
            } kTypes[] = {{"Folder", MsgId::UiFileTypeFolder},
                          {"File", MsgId::UiFileTypeFile},
                          {"%1 File", MsgId::UiFileTypeExtFile},
                          {"Drive", MsgId::UiFileTypeDrive}};
            for (const auto& t : kTypes)
                if (qstrcmp(sourceText, t.source) == 0) return Msg(t.text);
            return {};
        }
        if (qstrcmp(context, "QPlatformTheme") != 0) return {};
        static const struct {
            const char* source;
            MsgId text;
        } kButtons[] = {
            {"OK", MsgId::UiButtonOk},          {"Save", MsgId::UiButtonSave},
            {"Save All", MsgId::UiButtonSaveAll}, {"Open", MsgId::UiButtonOpen},
            {"&Yes", MsgId::UiButtonYes},       {"Yes to &All", MsgId::UiButtonYesToAll},
            {"&No", MsgId::UiButtonNo},         {"N&o to All", MsgId::UiButtonNoToAll},
            {"Abort", MsgId::UiButtonAbort},    {"Retry", MsgId::UiButtonRetry},
            {"Ignore", MsgId::UiButtonIgnore},  {"Close", MsgId::UiButtonClose},
            {"Cancel", MsgId::UiButtonCancel},  {"Discard", MsgId::UiButtonDiscard},
            {"Help", MsgId::UiButtonHelp},      {"Apply", MsgId::UiButtonApply},
            {"Reset", MsgId::UiButtonReset},    {"Restore Defaults", MsgId::UiButtonRestoreDefaults},
        };
        for (const auto& b : kButtons)
            if (qstrcmp(sourceText, b.source) == 0) return Msg(b.text);
        return {};
    }
};

}  // namespace

QStringList InstallSlovakTranslations(QCoreApplication& app) {
    QStringList installed;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_sk", "qtmultimedia_sk"}) {
        // Owned by the application: they must outlive every window.
        auto* translator = new QTranslator(&app);
        if (translator->load(QString::fromLatin1(name), folder) && QCoreApplication::installTranslator(translator)) {
            installed << QString::fromLatin1(name);
        } else {
            delete translator;
        }
    }
    // Asked before the files, as the translator installed last is asked first.
    QCoreApplication::installTranslator(new TStandardButtonTranslator(&app));
    // A system without a locale of its own (LANG unset, C, POSIX) would write dates with English month
    // names; the program's dates then follow Slovak rules. A real system locale is left as it is.
    if (QLocale::system().language() == QLocale::C) QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    return installed;
}

}  // namespace galv
