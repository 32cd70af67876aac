#include "main_window.h"

QWidget *MainWindow::create_amortissement_tab()
{
    return new QWidget;
}

void MainWindow::update_amortissement_table() { }

void MainWindow::export_pdf() { }

void MainWindow::export_excel() { }
