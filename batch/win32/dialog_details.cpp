#include "batch/win32/dialog_details.h"

#include "gui/resources/resource.h"

CDialogDetails::CDialogDetails(HWND parent, const std::u16string& text) : CDialog(IDD_DETAILS, parent), m_text(text) {}

void CDialogDetails::SetText(const std::u16string& text) {
  m_text = text;
  if (Handle()) SetItemText(IDC_DETAILS_TEXT, m_text);
}

// The text gets the focus without being selected, so that it reads as text.
BOOL CDialogDetails::OnInitDialog() {
  SetTitle(u"详细信息");
  SetItemText(IDC_DETAILS_TEXT, m_text);
  SetFocus(Item(IDC_DETAILS_TEXT));
  SendMessageW(Item(IDC_DETAILS_TEXT), EM_SETSEL, 0, 0);
  return FALSE;
}
