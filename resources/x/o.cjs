/* Vantor skin: a light, quiet look with clear borders and one accent
   colour for the command that does the work. Sizes and fonts stay as the
   window sets them; only colours, borders and corners change here. */

QToolTip {
    color: #1d2a38;
    background-color: #fffbe8;
    border: 1px solid #c8b46a;
    padding: 4px;
}

QPushButton {
    color: #1d2a38;
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #ffffff, stop: 1 #e6ebf1);
    border: 1px solid #97a6b8;
    border-radius: 5px;
    padding: 2px 8px;
}

QPushButton:hover {
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #f6fbff, stop: 1 #d9e9fa);
    border-color: #2f72b8;
}

QPushButton:pressed {
    background-color: #c9def5;
    border-color: #23598f;
}

QPushButton:focus {
    border-color: #2f72b8;
}

QPushButton:disabled {
    color: #8a96a3;
    background-color: #eef1f4;
    border-color: #c3ccd6;
}

/* "Start Joining": the accent. */
QPushButton#PushButton2 {
    color: #ffffff;
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #4a95e0, stop: 1 #2a6cb5);
    border: 1px solid #215993;
}

QPushButton#PushButton2:hover {
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #5ba3ea, stop: 1 #3479c4);
}

QPushButton#PushButton2:pressed {
    background-color: #245f9f;
}

QTreeView {
    color: #1d2a38;
    background-color: #ffffff;
    border: 1px solid #97a6b8;
    border-radius: 3px;
    selection-background-color: #2f72b8;
    selection-color: #ffffff;
}

QTreeView::item {
    padding: 1px 2px;
}

QTreeView::item:hover {
    background-color: #e8f1fb;
}

QTreeView::item:selected {
    color: #ffffff;
    background-color: #2f72b8;
}

QHeaderView {
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #f8fafc, stop: 1 #e2e8ef);
    border: none;
}

QHeaderView::section {
    color: #1d2a38;
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #f8fafc, stop: 1 #e2e8ef);
    border: none;
    border-right: 1px solid #cfd7e1;
    border-bottom: 1px solid #b5c1cf;
    padding: 3px 6px;
}

QProgressBar {
    color: #13263a;
    background-color: #ffffff;
    border: 1px solid #97a6b8;
    border-radius: 4px;
    text-align: center;
}

QProgressBar::chunk {
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #a9d3f8, stop: 1 #6eaeea);
    border-radius: 3px;
}

QMessageBox QPushButton, QDialog QPushButton {
    min-width: 72px;
    padding: 4px 12px;
}

QLineEdit {
    color: #1d2a38;
    background-color: #ffffff;
    border: 1px solid #97a6b8;
    border-radius: 3px;
    padding: 2px 4px;
    selection-background-color: #2f72b8;
}

QLineEdit:focus {
    border-color: #2f72b8;
}
