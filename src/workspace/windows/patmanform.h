#pragma once
// Patient manager. Created hidden by the main window at the end of its start-up; it owns the
// patient store and hands stored cases between the store and the main window.
#include <QWidget>
#include <memory>
#include <string>

namespace galv {

class TPatData;

class TPatManForm : public QWidget {
    Q_OBJECT
public:
    // Opens the patient file named in the settings (the program folder's patdata.db3 by default).
    explicit TPatManForm(const QString& appFolder, QWidget* owner = nullptr);
    ~TPatManForm() override;

    TPatData& PatData() { return *FPatData; }
    QString DatabaseFileName;
    // A case the main window saved under a hand-over name: true when the store wrote it back.
    bool StorePatientCase(const QString& fileName, const std::string& bytes);

private:
    std::unique_ptr<TPatData> FPatData;
};

}  // namespace galv
