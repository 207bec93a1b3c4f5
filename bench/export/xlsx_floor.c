/* The least that libxlsxwriter needs to write the cells of a bordereau: the same six values
 * per price row, read from a tab-separated file, with one format and nothing else.
 * Usage: xlsx-floor ROWS.tsv OUT.xlsx */
#include <xlsxwriter.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        fputs("usage: xlsx-floor ROWS.tsv OUT.xlsx\n", stderr);
        return 2;
    }
    FILE* in = fopen(argv[1], "r");
    if (in == NULL) {
        perror(argv[1]);
        return 1;
    }
    lxw_workbook* workbook = workbook_new(argv[2]);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Bordereau des Prix");
    lxw_format* format = workbook_add_format(workbook);
    format_set_num_format(format, "#,##0.00");

    char* line = NULL;
    size_t size = 0;
    lxw_row_t row = 6;
    while (getline(&line, &size, in) > 0) {
        char* designation = strtok(line, "\t");
        char* unit = strtok(NULL, "\t");
        char* quantity_text = strtok(NULL, "\t");
        char* price_text = strtok(NULL, "\t\n");
        if (price_text == NULL) {
            fputs("malformed row\n", stderr);
            return 1;
        }
        const double quantity = strtod(quantity_text, NULL);
        const double price = strtod(price_text, NULL);
        lxw_error error = worksheet_write_number(sheet, row, 0, row - 5, format);
        error |= worksheet_write_string(sheet, row, 1, designation, format);
        error |= worksheet_write_string(sheet, row, 2, unit, format);
        error |= worksheet_write_number(sheet, row, 3, quantity, format);
        error |= worksheet_write_number(sheet, row, 4, price, format);
        error |= worksheet_write_number(sheet, row, 5, quantity * price, format);
        if (error != LXW_NO_ERROR) {
            fputs("write failed\n", stderr);
            return 1;
        }
        ++row;
    }
    free(line);
    fclose(in);
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) {
        fprintf(stderr, "%s\n", lxw_strerror(error));
        return 1;
    }
    return 0;
}
