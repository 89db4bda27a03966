#include "engine/preview/text_search.h"

#include <QCheckBox>
#include <algorithm>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "engine/files/prepared_pages.h"
#include "engine/model/string_table.h"
#include "platform/graphics/metafile.h"

namespace quarnel {

QString jqSearchForm(const QString& text, bool caseSensitive) {
  QString form = caseSensitive ? text : text.toUpper();
  // The no-break spaces a format or a text puts between words and digits.
  for (QChar& c : form) {
    if (c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2007)) c = QLatin1Char(' ');
    // Russian text writes "ё" as "е" as often as not: either finds both.
    if (c == u'ё') c = u'е';
    if (c == u'Ё') c = u'Е';
  }
  return form;
}

std::optional<TjqTextHit> jqFindTextOnPage(TjqEMFPages& pages, int index, const QString& text,
                                           bool caseSensitive, int firstRecord) {
  // Most pages of a long report hold no hit: a page whose memos' lines cannot hold one is
  // not drawn.
  if (!pages.MayShowText(index, [&](const QString& line) {
        return jqSearchForm(line, caseSensitive).contains(text);
      }))
    return std::nullopt;
  TjqPreparedPageRec& rec = pages.Pages(index);
  const int width = rec.Geometry.PageWidth;
  const int height = rec.Geometry.PageHeight;
  TMetafile metafile;
  metafile.SetWidth(width);
  metafile.SetHeight(height);
  {
    TMetafileCanvas canvas(metafile);
    rec.Visible = 1;
    // An object that cannot be drawn has no text to find; the preview shows its error.
    QStringList drawErrors;
    pages.Draw(index, canvas, TRect(0, 0, width, height), drawErrors);
  }
  for (const TMetafileTextItem& item : metafile.TextItems()) {
    if (item.RecordIndex < firstRecord) continue;
    const QString itemText = jqSearchForm(item.Text, caseSensitive);
    if (itemText.contains(text)) return TjqTextHit{item.RecordIndex, item.Bounds, item.Text};
  }
  return std::nullopt;
}

void jqReleasePreparedPage(TjqEMFPages& pages, int index) {
  pages.Pages(index).Visible = 0;
  TMetafile unused;
  TMetafileCanvas canvas(unused);
  pages.Draw(index, canvas, TRect());
}

void TjqTextSearch::Start(const QString& text, bool caseSensitive, bool fromBeginning,
                          int curPageNo) {
  SearchCaseSensitive = caseSensitive;
  SearchText = jqSearchForm(text, caseSensitive);
  TypedText = text;
  Hits = 0;
  if (fromBeginning) {
    SearchPage = 0;
    SearchRecord = 0;
  } else {
    Continue(curPageNo);
  }
}

void TjqTextSearch::Continue(int curPageNo) {
  if (curPageNo != SearchPage + 1) {
    SearchPage = curPageNo - 1;
    SearchRecord = 0;
  }
}

bool TjqTextSearch::FindNext(TjqEMFPages& pages, const std::function<bool(int pageNo)>& progress) {
  SearchHit = false;
  if (SearchText.isEmpty()) return false;
  if (SearchPage < 0) {
    SearchPage = 0;
    SearchRecord = 0;
  }
  while (SearchPage < pages.Count()) {
    if (progress && !progress(SearchPage + 1)) return false;
    const std::optional<TjqTextHit> hit =
        jqFindTextOnPage(pages, SearchPage, SearchText, SearchCaseSensitive, SearchRecord);
    if (hit) {
      SearchHit = true;
      HitBounds = hit->Bounds;
      SearchRecord = hit->RecordIndex + 1;
      ++Hits;
      return true;
    }
    jqReleasePreparedPage(pages, SearchPage);
    SearchRecord = 0;
    ++SearchPage;
  }
  return false;
}

QString TjqTextSearch::NotFoundText() const {
  return Hits > 0 ? QStringLiteral("Больше текст \"%1\" не найден.").arg(TypedText)
                  : QStringLiteral("Текст \"%1\" не найден.").arg(TypedText);
}

namespace {

// The text of the last search of the run.
QString& LastSearchText() {
  static QString text;
  return text;
}

}  // namespace

void TjqPreviewSearchForm::Remember() { LastSearchText() = Edit1->text(); }

TjqPreviewSearchForm::TjqPreviewSearchForm(TComponent* owner, QWidget* parent)
    : TForm(owner, parent) {
  SetName(QStringLiteral("jqPreviewSearchForm"));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(272, 158);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(4, 4, 253, 16);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(4, 20, 263, 21);
  Edit1->setText(LastSearchText());
  Label1->setBuddy(Edit1);
  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(4, 48, 147, 73);
  CB1 = new QCheckBox(GroupBox1);
  CB1->setObjectName(QStringLiteral("CB1"));
  CB1->setGeometry(8, 24, 135, 17);
  GroupBox2 = new QGroupBox(this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  GroupBox2->setGeometry(154, 48, 114, 73);
  RB1 = new QRadioButton(GroupBox2);
  RB1->setObjectName(QStringLiteral("RB1"));
  RB1->setGeometry(8, 20, 102, 17);
  RB1->setChecked(true);
  RB2 = new QRadioButton(GroupBox2);
  RB2->setObjectName(QStringLiteral("RB2"));
  RB2->setGeometry(8, 44, 102, 17);
  Button1 = new QPushButton(this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(114, 128, 75, 25);
  Button1->setDefault(true);
  BindModalResult(Button1, mrOk);
  Button2 = new QPushButton(this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(192, 128, 75, 25);
  BindModalResult(Button2, mrCancel);
  SetCancelButton(Button2);

  SetCaption(jqLoadStr(53000));
  Label1->setText(jqLoadStr(53001));
  GroupBox1->setTitle(jqLoadStr(53002));
  CB1->setText(jqLoadStr(53003));
  GroupBox2->setTitle(jqLoadStr(53004));
  RB1->setText(jqLoadStr(53005));
  RB2->setText(jqLoadStr(53006));
  Button1->setText(jqLoadStr(55000));
  Button2->setText(jqLoadStr(55001));
  FitToTexts();

  OnActivate = [this](TObject*) { FormActivate(); };
  OnShow = [this](TObject*) { FormActivate(); };
}

TjqPreviewSearchForm::~TjqPreviewSearchForm() = default;

void TjqPreviewSearchForm::FitToTexts() {
  // Each group box as wide as its widest choice, the window as wide as both side by side.
  const auto widest = [](QGroupBox* box, std::initializer_list<QAbstractButton*> choices) {
    int width = std::max(box->width(), box->fontMetrics().horizontalAdvance(box->title()) + 24);
    for (QAbstractButton* choice : choices)
      width = std::max(width, choice->x() + choice->sizeHint().width() + 4);
    return width;
  };
  const int first = widest(GroupBox1, {CB1});
  const int second = widest(GroupBox2, {RB1, RB2});
  GroupBox1->resize(first, GroupBox1->height());
  GroupBox2->setGeometry(GroupBox1->x() + first + 3, GroupBox2->y(), second,
                         GroupBox2->height());
  CB1->resize(first - CB1->x() - 4, CB1->height());
  for (QRadioButton* choice : {RB1, RB2})
    choice->resize(second - choice->x() - 4, choice->height());
  const int right = GroupBox2->x() + second;
  Label1->resize(right - Label1->x(), Label1->height());
  Edit1->resize(right - Edit1->x(), Edit1->height());
  Button2->move(right - Button2->width(), Button2->y());
  Button1->move(Button2->x() - 3 - Button1->width(), Button1->y());
  SetClientSize(std::max(ClientWidth(), right + 5), ClientHeight());
}

void TjqPreviewSearchForm::FormActivate() {
  Edit1->setFocus();
  Edit1->selectAll();
}

}  // namespace quarnel
