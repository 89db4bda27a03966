// The designer protocol with no designer, the object-editor base, and the dialog-control bases.
#include "engine/model/dialog_control.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QPushButton>

#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/model_links.h"
#include "engine/model/stream_utils.h"
#include "engine/script/parser.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/component.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/ui/form.h"

namespace quarnel {
namespace {

TEST(DesignerProtocol, NothingIsLinkedByDefault) {
  EXPECT_FALSE(jqDesignerClass);
  EXPECT_EQ(jqCurrentDesigner, nullptr);
  EXPECT_FALSE(jqMemoEditor);
  EXPECT_FALSE(jqGroupEditor);
}

TEST(DesignerProtocol, EditorFormBaseAnswersOk) {
  TjqObjEditorForm form;
  EXPECT_EQ(form.ShowEditor(nullptr), mrOk);
  EXPECT_FALSE(form.isVisible());
}

class SampleDesigner : public TjqReportDesigner {
 public:
  using TjqReportDesigner::TjqReportDesigner;
  bool IsModified() override { return modified; }
  void SetModified(bool value) override { modified = value; }
  void BeforeObjectsChange() override {}
  void AfterObjectsChange() override {}
  void RepaintPage() override {}
  void SelectObjectByName(const QString&) override {}
  QString PickDBField() override { return QStringLiteral("[Orders.Sum]"); }
  QString PickExpression() override { return {}; }
  bool modified = false;
};

TEST(DesignerProtocol, TheSlotCreatesTheDesignerItHolds) {
  jqDesignerClass = jqReportDesignerClassOf<SampleDesigner>();
  auto designer = jqDesignerClass(false);
  EXPECT_FALSE(designer->FullDesign);
  EXPECT_EQ(designer->Owner(), nullptr);
  EXPECT_EQ(designer->EditedPage, nullptr);
  EXPECT_EQ(designer->PickDBField(), u"[Orders.Sum]");
  jqCurrentDesigner = designer.get();
  designer.reset();
  EXPECT_EQ(jqCurrentDesigner, nullptr);  // a freed designer is not left behind
  jqDesignerClass = nullptr;
}

// A dialog control over a push button, as the dialog-control library builds them.
class ButtonControl : public TjqControl {
  QUARNEL_OBJECT(ButtonControl, TjqControl)

 public:
  ButtonControl() {
    NameStem = QStringLiteral("Button");
    button = std::make_unique<QPushButton>(QStringLiteral("OK"), jqDialogForm);
    PlatformControl = button.get();
  }
  std::unique_ptr<QPushButton> button;
};

class Component : public TComponent {
  QUARNEL_OBJECT(Component, TComponent)
};

class DataControl : public TjqNonVisualControl {
  QUARNEL_OBJECT(DataControl, TjqNonVisualControl)

 public:
  DataControl() {
    component = std::make_unique<Component>();
    WrappedComponent = component.get();
  }
  std::unique_ptr<Component> component;
};

class DialogControls : public ::testing::Test {
 protected:
  void TearDown() override {
    jqCurView = nullptr;
    jqDocMode = 0;
  }
  TjqEngineScope engine;
};

TEST_F(DialogControls, ControlDefaultsAndProperties) {
  ButtonControl c;
  EXPECT_EQ(c.TypeCode, 10);
  EXPECT_EQ(c.FillColor, clBtnFace);
  EXPECT_EQ(c.FrameTyp, 0);
  c.DefineProperties();
  QStringList names;
  for (const auto& p : c.PropertyList()) names << p->PropertyName;
  EXPECT_EQ(names,
            (QStringList{"Name", "Left", "Top", "Width", "Height", "Visible", "Restrictions"}));
  EXPECT_EQ(c.FindPropRec(QStringLiteral("Visible"))->KindBits, 8);

  c.button->setVisible(true);
  c.SetPropValue(QStringLiteral("VISIBLE"), false);
  EXPECT_FALSE(c.Visible);
  EXPECT_TRUE(c.button->isHidden());
  c.SetPropValue(QStringLiteral("Visible"), true);
  EXPECT_FALSE(c.button->isHidden());

  QMenu menu;
  c.FillPopupMenu(&menu);
  EXPECT_TRUE(menu.actions().isEmpty());
}

TEST_F(DialogControls, PaintsTheControlIntoThePage) {
  QWidget form;  // outlives the control, which frees its button
  ButtonControl c;
  c.SetBounds(10, 10, 60, 24);
  QImage image(100, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  TImageCanvas canvas(&image);
  c.Draw(&canvas);
  EXPECT_EQ(c.button->size(), QSize(60, 24));
  EXPECT_EQ(c.button->pos(), QPoint(0, 0));
  // Drawn where it rests: no window is shown for it.
  EXPECT_FALSE(jqDialogForm->isVisible());
  // The bitmap covers the view plus one pixel; outside it the page stays white.
  EXPECT_EQ(canvas.Pixels(5, 5), clWhite);
  EXPECT_EQ(canvas.Pixels(71, 35), clWhite);
  int painted = 0;
  for (int y = 10; y <= 34; ++y)
    for (int x = 10; x <= 70; ++x) painted += canvas.Pixels(x, y) != clWhite;
  EXPECT_GT(painted, 61 * 25 / 2);

  c.PlaceControl(&form);
  EXPECT_EQ(c.button->parentWidget(), &form);
  EXPECT_EQ(c.button->geometry(), QRect(10, 10, 60, 24));
}

TEST_F(DialogControls, NonVisualControlIsAnIcon) {
  DataControl d;
  EXPECT_EQ(d.Width, 28);
  EXPECT_EQ(d.Height, 28);
  ASSERT_NE(d.IconBitmap, nullptr);
  EXPECT_EQ(d.IconBitmap->Width(), 24);
  ASSERT_NE(d.FixupList, nullptr);
  d.DefineProperties();
  ASSERT_EQ(d.PropertyList().size(), 2u);
  EXPECT_EQ(d.PropertyList()[1]->PropertyName, u"Restrictions");

  d.SetBounds(5, 5, 100, 50);
  QImage image(60, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  TImageCanvas canvas(&image);
  d.Draw(&canvas);
  EXPECT_EQ(d.Width, 28);
  EXPECT_EQ(d.Height, 28);
  EXPECT_EQ(canvas.Pixels(5, 5), ColorToRGB(cl3DLight));               // raised edge, outer light
  EXPECT_EQ(canvas.Pixels(5 + 28, 5 + 28), ColorToRGB(cl3DDkShadow));  // outer dark
  EXPECT_EQ(canvas.Pixels(6, 6), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(canvas.Pixels(40, 40), clWhite);
  d.Width = 50;
  d.Draw(&canvas);
  EXPECT_EQ(d.Width, 28);
}

TEST_F(DialogControls, RenamingRenamesTheWrappedComponent) {
  DataControl d;
  d.SetPropValue(QStringLiteral("NAME"), QStringLiteral("Orders"));
  EXPECT_EQ(d.Name, u"Orders");
  EXPECT_EQ(d.component->Name(), u"Orders");
  // A name the component refuses changes neither.
  EXPECT_THROW(d.SetPropValue(QStringLiteral("Name"), QStringLiteral("1 bad")), EComponentError);
  EXPECT_EQ(d.Name, u"Orders");
  EXPECT_EQ(d.component->Name(), u"Orders");
}

TEST_F(DialogControls, PropdataHoldsThePosition) {
  DataControl d;
  d.Name = QStringLiteral("Q1");
  d.SetBounds(100, 300, 28, 28);
  TMemoryStream s;
  d.WriteXMLElement(s);
  const QString xml = QString::fromUtf8(s.Bytes());
  // 05 "pLeft" 02 64, 04 "pTop" 03 2C 01
  EXPECT_TRUE(xml.endsWith(u" Propdata=\"05704C65667402640470546F70032C01\"")) << qPrintable(xml);
  EXPECT_TRUE(xml.startsWith(u"<TjqxDataControl") == false);  // the class keeps its own name
  EXPECT_TRUE(xml.startsWith(u"<DataControl Name=\"Q1\""));

  d.SetBounds(-5, 70000, 28, 28);
  TMemoryStream big;
  d.WriteXMLElement(big);
  EXPECT_TRUE(QString::fromUtf8(big.Bytes())
                  .endsWith(u" Propdata=\"05704C65667402FB0470546F700470110100\""));
}

TEST_F(DialogControls, UniqueNamesAvoidComponentsOfTheDialogForm) {
  auto* taken = new Component;
  jqDialogForm->InsertComponent(taken);
  taken->SetName(QStringLiteral("Button1"));
  ButtonControl c;
  c.CreateUniqueName();
  EXPECT_EQ(c.Name, u"Button2");
}

}  // namespace
}  // namespace quarnel
