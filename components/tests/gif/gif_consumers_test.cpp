// GIFs we write, read by gifsicle and PIL; GIFs they write, read by us.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "components/gif/gif_image.h"
#include "platform/graphics/canvas.h"
#include "tests/common/test_support.h"
#include "tests/common/python3.h"

namespace quarnel {
namespace {

// Debian's interpreter, which python3-pil serves (a python3 earlier on PATH may lack it).
const QString kPython = quarnel::test::Python3();

QString RunTool(const QString& program, const QStringList& args, const QByteArray& input = {}) {
  QProcess process;
  process.start(program, args);
  if (!process.waitForStarted()) return QStringLiteral("<%1 did not start>").arg(program);
  process.write(input);
  process.closeWriteChannel();
  process.waitForFinished(60000);
  return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// Pixels of every frame as PIL sees them: one line per frame of "r,g,b" triples (RGBA frames
// give 0,0,0 for transparent pixels).
QString PilPixels(const QString& file) {
  const QString script = QStringLiteral(
      "import sys\n"
      "from PIL import Image, ImageSequence\n"
      "im = Image.open(sys.argv[1])\n"
      "for f in ImageSequence.Iterator(im):\n"
      "    rgb = f.convert('RGB')\n"
      "    print(' '.join('%d,%d,%d' % rgb.getpixel((x, y)) for y in range(rgb.height) for x in "
      "range(rgb.width)))\n");
  return RunTool(kPython, {QStringLiteral("-c"), script, file}).trimmed();
}

QString OurPixels(TGIFImage& gif, int frame) {
  gif.SetFrameIndex(frame);
  const QImage& image = gif.Frame(frame).Bitmap()->Image();
  QStringList parts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      parts << QStringLiteral("%1,%2,%3").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
    }
  return parts.join(QLatin1Char(' '));
}

std::unique_ptr<TBitmap> Pattern(int width, int height, TPixelFormat format, int seed) {
  auto bitmap = std::make_unique<TBitmap>(width, height, format);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap->Canvas().SetPixels(x, y, RGB((x * 37 + seed) % 256, (y * 53) % 256, (x * y) % 256));
  return bitmap;
}

bool HaveTools() {
  return RunTool(QStringLiteral("gifsicle"), {QStringLiteral("--version")}).contains("Gifsicle") &&
         RunTool(kPython, {QStringLiteral("-c"), QStringLiteral("import PIL; print('ok')")})
                 .trimmed() == "ok";
}

TEST(GifConsumers, GifsicleAndPilReadWhatWeWrite) {
  ASSERT_TRUE(HaveTools()) << "gifsicle and python3-pil are needed (make deps)";
  const QDir dir(test::scratchDir());

  // One frame from a 24-bit bitmap: reduced, written as 87a.
  TGIFImage truecolour;
  truecolour.AddFrame(*Pattern(20, 12, pf24bit, 0));
  const QString one = dir.filePath("one.gif");
  truecolour.SaveToFile(one);
  QString info = RunTool("gifsicle", {"--info", one});
  EXPECT_TRUE(info.contains("1 image")) << info.toStdString();
  EXPECT_TRUE(info.contains("logical screen 20x12")) << info.toStdString();
  EXPECT_TRUE(info.contains("global color table [256]")) << info.toStdString();
  TGIFImage oneBack;
  oneBack.LoadFromFile(one);
  EXPECT_EQ(oneBack.Version(), 1);  // "87a"
  EXPECT_EQ(PilPixels(one), OurPixels(oneBack, 0));

  // A 4-bit bitmap: a 16-entry global table.
  TGIFImage four;
  four.AddFrame(*Pattern(9, 5, pf4bit, 3));
  const QString fourFile = dir.filePath("four.gif");
  four.SaveToFile(fourFile);
  info = RunTool("gifsicle", {"--info", fourFile});
  EXPECT_TRUE(info.contains("global color table [16]")) << info.toStdString();
  TGIFImage fourBack;
  fourBack.LoadFromFile(fourFile);
  EXPECT_EQ(PilPixels(fourFile), OurPixels(fourBack, 0));

  // Three looping frames with different palettes, delays, a transparent frame and a comment.
  TGIFImage anim;
  anim.AddFrame(*Pattern(8, 6, pf8bit, 0));
  anim.AddFrame(*Pattern(8, 6, pf24bit, 90));
  anim.AddFrame(*Pattern(8, 6, pf4bit, 7));
  anim.SetLooping(true);
  anim.SetRepeatCount(3);
  anim.Frame(0).SetAnimateInterval(100);
  anim.Frame(1).SetAnimateInterval(250);
  anim.Frame(2).SetAnimateInterval(1000);
  anim.Frame(2).SetTransparentColor(clBlack);  // index 0 of the 16-colour palette
  anim.Comment() << "made by a test";
  const QString animFile = dir.filePath("anim.gif");
  anim.SaveToFile(animFile);
  info = RunTool("gifsicle", {"--info", animFile});
  const std::string text = info.toStdString();
  EXPECT_TRUE(info.contains("3 images")) << text;
  EXPECT_TRUE(info.contains("global color table [256]")) << text;
  EXPECT_TRUE(info.contains("loop count 3")) << text;
  EXPECT_TRUE(info.contains("delay 0.10s")) << text;
  EXPECT_TRUE(info.contains("delay 0.25s")) << text;
  EXPECT_TRUE(info.contains("delay 1.00s")) << text;
  EXPECT_TRUE(info.contains("transparent 0")) << text;
  EXPECT_TRUE(info.contains("local color table [256]")) << text;
  EXPECT_TRUE(info.contains("local color table [16]")) << text;
  EXPECT_TRUE(info.contains("made by a test")) << text;
  QFile file(animFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith("GIF89a"));
  TGIFImage animBack;
  animBack.LoadFromFile(animFile);
  const QStringList pil = PilPixels(animFile).split('\n');
  ASSERT_EQ(pil.size(), 3);
  EXPECT_EQ(pil[0], OurPixels(animBack, 0));
  EXPECT_EQ(pil[1], OurPixels(animBack, 1));
}

TEST(GifConsumers, WeReadWhatPilAndGifsicleWrite) {
  ASSERT_TRUE(HaveTools()) << "gifsicle and python3-pil are needed (make deps)";
  const QDir dir(test::scratchDir());
  const QString pilFile = dir.filePath("pil.gif");
  // Interlaced, with a local table per frame and a second frame PIL optimises to a sub-area.
  const QString script = QStringLiteral(
      "import sys\n"
      "from PIL import Image\n"
      "frames = []\n"
      "for k in range(2):\n"
      "    im = Image.new('P', (31, 19))\n"
      "    im.putpalette([(i * (3 + k)) % 256 for i in range(768)])\n"
      "    im.putdata([(x * 7 + y * 3 + (k * 5 if 5 < x < 20 and 4 < y < 12 else 0)) % 256 "
      "for y in range(19) for x in range(31)])\n"
      "    frames.append(im)\n"
      "frames[0].save(sys.argv[1], save_all=True, append_images=frames[1:], interlace=True, "
      "optimize=False, duration=[100, 200], loop=0)\n");
  ASSERT_EQ(RunTool(kPython, {"-c", script, pilFile}), "");
  const QString optimised = dir.filePath("gifsicle.gif");
  RunTool("gifsicle", {"--interlace", "-O2", pilFile, "-o", optimised});
  for (const QString& name : {pilFile, optimised}) {
    SCOPED_TRACE(name.toStdString());
    TGIFImage gif;
    gif.LoadFromFile(name);
    const QStringList pil = PilPixels(name).split('\n');
    ASSERT_EQ(gif.Count(), 2);
    if (name == optimised) {
      EXPECT_TRUE(gif.Frame(0).Interlaced());
    }
    EXPECT_EQ(pil[0], OurPixels(gif, 0));
    // An optimised frame covers part of the screen: compare it with that part of PIL's.
    const TGIFFrame& second = gif.Frame(1);
    const QStringList full = pil[1].split(' ');
    const QStringList ours = OurPixels(gif, 1).split(' ');
    const int w = second.Item().Width, h = second.Item().Height;
    ASSERT_EQ(ours.size(), w * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const QString theirs = full.value((second.Origin().y() + y) * 31 + second.Origin().x() + x);
        if (second.TransparentColor() != clNone) continue;
        ASSERT_EQ(ours[y * w + x], theirs) << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace quarnel
