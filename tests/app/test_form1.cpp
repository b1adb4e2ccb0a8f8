/*
 * Checks the main window's fixed layout and behaviour through a FormFixture that gives each test a
 * fresh Form1 and records its dialogs and terminate requests. Each slot builds its own fixture, so
 * no state carries over between tests. The widget table is data-driven: widgets_data gives one row
 * per control, and widgets looks each control up by object name. The later slots drive the form
 * directly with Form_Load, synthetic mouse-move and tooltip events, the pointer setters and close,
 * then read the results back from the form and the fixture.
 */
#include "filelistview.h"
#include "formfixture.h"
#include "picturebutton.h"
#include "textprogressbar.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>

using namespace vantor;

class TestForm1 : public QObject
{
    Q_OBJECT
private slots:
    void windowIsFixedAndTheRightSize()
    {
        test::FormFixture fixture;
        Form1 &form = fixture.form();
        // 536 by 321 fits the table in widgets_data with an 8 pixel margin: the move buttons end
        // at 472 + 56 = 528 and the progress bar at 286 + 27 = 313, each 8 short of the edge.
        QCOMPARE(form.size(), QSize(536, 321));
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        // There is no maximize button, but the minimize and close buttons remain.
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(form.palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(form.font().family(), QStringLiteral("Arial"));
        QCOMPARE(form.font().pointSizeF(), 9.0);
        QVERIFY(form.font().bold());
    }

    void widgets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<double>("points");
        // Places in twips divided by 15.
        QTest::newRow("list") << "ListView1" << "" << QRect(8, 8, 456, 169) << 9.0;
        // The buttons use 11.25 points while the list and progress bar keep the form's 9 points;
        // widgets also checks that every one of them is bold.
        QTest::newRow("move up") << "PushButton3" << "Move Up" << QRect(472, 8, 56, 80) << 11.25;
        QTest::newRow("move down") << "PushButton5" << "Move Down" << QRect(472, 96, 56, 80) << 11.25;
        QTest::newRow("add files") << "PushButton1" << "Add Project File(s)" << QRect(8, 184, 256, 27) << 11.25;
        QTest::newRow("add folder") << "PushButton4" << "Add All Project Files In Folder" << QRect(272, 184, 256, 27) << 11.25;
        QTest::newRow("clear") << "PushButton10" << "Clear List" << QRect(8, 218, 256, 27) << 11.25;
        QTest::newRow("samples") << "PushButton11" << "Load Sample/Example Files" << QRect(272, 218, 256, 27) << 11.25;
        // Start Joining spans both button columns, 8 + 520 = 528, the same right edge as the rows
        // above.
        QTest::newRow("join") << "PushButton2" << "Start Joining" << QRect(8, 252, 520, 27) << 11.25;
        QTest::newRow("progress") << "ProgressBar1" << "" << QRect(8, 286, 520, 27) << 9.0;
    }
    void widgets()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, geometry);
        QFETCH(double, points);
        test::FormFixture fixture;
        // findChild searches by object name, so renaming a widget fails this lookup before any
        // geometry is compared.
        QWidget *widget = fixture.form().findChild<QWidget *>(name);
        QVERIFY2(widget, qPrintable(name));
        QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(widget->font().pointSizeF(), points);
        QVERIFY(widget->font().bold());
        // Only push buttons have a caption to compare; the empty captions in the list and progress
        // rows are never read.
        if (auto *button = qobject_cast<QPushButton *>(widget))
            QCOMPARE(button->text(), caption);
    }

    void listAndProgressBarAtRest()
    {
        test::FormFixture fixture;
        Form1 &form = fixture.form();
        QCOMPARE(form.ListView1->toolTip(),
                 QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | line to right and out "
                                "of window to reveal full names."));
        // At rest barText and text agree and the value starts at zero.
        QCOMPARE(form.ProgressBar1->barText(), QStringLiteral("Progress Bar"));
        QCOMPARE(form.ProgressBar1->text(), QStringLiteral("Progress Bar"));
        QCOMPARE(form.ProgressBar1->value(), 0);
        // Percent signs in a bar text are shown as they are.
        form.ProgressBar1->setBarText(QStringLiteral("Processing: 100%p.mpp"));
        // A plain Qt progress bar substitutes %p, %v and %m in its format; text() returning the
        // string intact shows this bar skips that substitution.
        QCOMPARE(form.ProgressBar1->text(), QStringLiteral("Processing: 100%p.mpp"));
    }

    void loadSetsCaptionTitleAndColumn()
    {
        test::FormFixture fixture;
        Form1 &form = fixture.form();
        // The title changes only when Form_Load runs, so the test calls it explicitly.
        QCOMPARE(form.windowTitle(), QStringLiteral("Form1"));
        form.Form_Load();
        QCOMPARE(form.windowTitle(), QStringLiteral("Vantor"));
        // Form_Load sets the same title that applicationTitle returns, which the sample question
        // also uses.
        QCOMPARE(applicationTitle(), QStringLiteral("Vantor"));
        QCOMPARE(form.ListView1->model()->columnCount(), 1);
        QCOMPARE(form.ListView1->items().headerCount(), 1);
        QCOMPARE(form.ListView1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("MS Project File(s)"));
        // Integer division makes 6500 / 15 = 433, which stays below the list's 456 pixel width
        // checked next.
        QCOMPARE(form.ListView1->columnWidth(0), 6500 / 15);
        QVERIFY(form.ListView1->columnWidth(0) < form.ListView1->width());
        // A normal load shows no message and leaves the pointer at its default.
        QVERIFY(fixture.dialogs.messages.isEmpty());
        QCOMPARE(form.MousePointer(), int(pointer::Default));
    }

    void pointerRules()
    {
        test::FormFixture fixture;
        Form1 &form = fixture.form();
        // The window is shown and exposed so that mouse events reach a mapped window.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Sends a move with no buttons straight to the widget, independent of where the real
        // cursor is.
        auto moveOver = [&](QWidget *widget, const QPoint &at) {
            QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &move);
        };
        // Button, then bare area: hand, then arrow.
        for (QPushButton *button : form.pushButtons()) {
            // Resetting the pointer first shows that each button's own hover sets the custom
            // pointer, rather than it being left over from the previous button.
            form.setMousePointer(pointer::Default);
            moveOver(button, QPoint(5, 5));
            QCOMPARE(form.MousePointer(), int(pointer::Custom));
        }
        // Point (2, 2) lies on the form itself, above and left of the list at (8, 8), so no child
        // widget is under it.
        moveOver(&form, QPoint(2, 2));
        QCOMPARE(form.MousePointer(), int(pointer::Default));
        // Over the list: default again.
        form.setMousePointer(pointer::Custom);
        moveOver(form.ListView1->viewport(), QPoint(10, 10));
        QCOMPARE(form.MousePointer(), int(pointer::Default));
        // While busy every rule leaves the hourglass alone.
        form.setMousePointer(pointer::Busy);
        moveOver(form.PushButton2, QPoint(5, 5));
        QCOMPARE(form.MousePointer(), int(pointer::Busy));
        moveOver(&form, QPoint(2, 2));
        QCOMPARE(form.MousePointer(), int(pointer::Busy));
        moveOver(form.ListView1->viewport(), QPoint(10, 10));
        QCOMPARE(form.MousePointer(), int(pointer::Busy));
        // Busy shows as the wait cursor on both the form and the list's viewport, and isBusy
        // reports it.
        QCOMPARE(form.cursor().shape(), Qt::WaitCursor);
        QCOMPARE(form.ListView1->viewport()->cursor().shape(), Qt::WaitCursor);
        QVERIFY(form.isBusy());
    }

    void handWithoutImageShowsTheArrow()
    {
        test::FormFixture fixture;
        Form1 &form = fixture.form();
        // A fresh form has no custom pointer image.
        QVERIFY(!form.hasCustomPointer());
        // Custom mode without an image falls back to the arrow shape; setting a cursor switches
        // the shape at once.
        form.HoverPointer();
        QCOMPARE(form.MousePointer(), int(pointer::Custom));
        QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
        form.setCustomPointer(QCursor(Qt::PointingHandCursor));
        QCOMPARE(form.cursor().shape(), Qt::PointingHandCursor);
    }

    void longPathKeepsItsFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("long path") << QStringLiteral("/home/ann/projects/2026/customer works/north wing/phase two/"
                                                     "subcontractors/electrical/final plan.mpp")
                                   << true;
        QTest::newRow("short path") << QStringLiteral("/p/a.mpp") << false;
    }
    void longPathKeepsItsFileName()
    {
        QFETCH(QString, path);
        QFETCH(bool, shortened);
        test::FormFixture fixture;
        Form1 &form = fixture.form();
        // Form_Load sets the 433 pixel column that the shortened text must fit.
        form.Form_Load();
        AddFileEntry(*form.ListView1, path);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        FileListView &list = *form.ListView1;

        // Shortened in the middle to the column: the start of the path, an
        // ellipsis, and the whole file name.
        const QString shown = list.shownText(1);
        // mid from the last slash keeps the slash, so "/p/a.mpp" gives "/a.mpp" and the check also
        // covers the separator before the name.
        const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')));
        QVERIFY2(shown.endsWith(fileName), qPrintable(shown));
        QCOMPARE(shown.contains(QChar(0x2026)), shortened);
        // left(6) takes the first six characters, which for the short path is "/p/a.m".
        QVERIFY2(shown.startsWith(path.left(6)), qPrintable(shown));
        // The shown text must fit the column when measured in the list's own font.
        QVERIFY(list.fontMetrics().horizontalAdvance(shown) <= list.columnWidth(0));
        if (!shortened)
            QCOMPARE(shown, path);

        // Hovering the entry shows the whole path; the bare list keeps its own tip.
        const auto tipAt = [&](const QPoint &at) {
            // Hiding first stops a tip left over from the previous call from being read back as
            // this call's tip.
            QToolTip::hideText();
            QHelpEvent hover(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
            QApplication::sendEvent(list.viewport(), &hover);
            return QToolTip::text();
        };
        QCOMPARE(tipAt(list.visualRect(list.model()->index(0, 0)).center()), path);
        // A point near the bottom of the viewport, below the only row, falls back to the list's
        // own tooltip.
        QCOMPARE(tipAt(QPoint(10, list.viewport()->height() - 5)), list.toolTip());
        QToolTip::hideText();
    }

    void closingEndsTheProcessAtOnce()
    {
        test::FormFixture fixture;
        Form1 &form = fixture.form();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.setMousePointer(pointer::Busy); // also while a command runs
        // Closing while busy asks nothing: exactly one terminate request is recorded and no
        // message is shown.
        form.close();
        QCOMPARE(fixture.terminateRequests, 1);
        QVERIFY(fixture.dialogs.messages.isEmpty());
    }
};

QTEST_MAIN(TestForm1)
#include "test_form1.moc"
