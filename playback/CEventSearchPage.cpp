#include "playback/CEventSearchPage.h"

#include "playback/COpenFileDialog.h"

#include "lang/LanguageFile.h"

CEventSearchPage::CEventSearchPage(COpenFileDialog* owner, QWidget* parent) : QWidget(parent)
{
    setFont(owner->DialogFont());
    TranslateDialog(int(kTemplateId), this);
}
