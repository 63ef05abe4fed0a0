#include "patients/ui/patpage.h"

namespace galv {

TPatPage::TPatPage(IPatWindow& window, const char* name, QWidget* parent) : QWidget(parent), FWindow(window) {
    setObjectName(QString::fromLatin1(name));
}

}  // namespace galv
