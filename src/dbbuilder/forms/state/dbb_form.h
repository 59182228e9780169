// The live form of a DB Builder window: DbbForm with one DbbFormField per bound field widget,
// one DbbFormStatic per static widget, one DbbFormPortal per portal and the DbbRelatedLink list
// of the foreign keys that point at the form's table.
//
// Plain data, shared by the form runtime (dbbuilder/ui/form) and the script host, which reads a
// form it is given. Gadget numbers are the window runtime's, -1 when absent; the form owns every
// gadget, font, image, compiled expression and grid named here, and the related panel's and the
// portals' table sources; `source` and `container` belong to the window's session.
//
// Window properties of the form's controls (gadget properties): "DBB_Form" (the form), with
// "DBB_FieldCol" (the column index) or "DBB_FieldIndex" (position in `fields`) or
// "DBB_PortalIndex". A control is subclassed (gets its gadget event filter) once; the form's
// teardown removes the filters and the properties. GUI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dbbuilder/forms/formats/conditional_format.h"

namespace Dbb {

struct DbbTableSource;
struct DbbGridContext;
struct DbbAttachmentRecord;
struct Expression;

struct DbbFormField {
  int64_t column_index = 0;
  std::u16string column_name;
  std::u16string field_id;
  std::u16string sql_type;
  std::u16string label;
  std::u16string base_render_type;  // chosen when the form was built; used while render_type is ""
  int64_t display_order = 0;
  int64_t not_null = 0;
  std::u16string check_text;
  int64_t is_foreign_key = 0;
  std::u16string parent_table, parent_column;
  std::u16string lookup_display_column;
  int64_t lookup_large = 0;  // the parent is too large for a combo: a text field and "..."
  int64_t is_calculation = 0;
  int label_gadget = -1;
  int required_marker = -1;
  int gadget = -1;  // the control; the canvas of an attachment field
  int lookup_button = -1;
  int hint_gadget = -1;
  std::u16string loaded_value;   // raw value when the record was loaded
  std::u16string current_value;  // value last loaded or read back
  // The exact text put into the control at the load: only a differing text is an edit.
  std::u16string control_text;
  // What the control read back right after the load: a read-back equal to it is no edit.
  std::u16string loaded_readback;
  int64_t staged_since_load = 0;  // a read-back of this field staged a value since the load
  std::u16string staged_readback;  // the read-back the source last took (with staged_since_load)
  int64_t valid = 0;
  std::u16string validation_error;
  int64_t editing = 0;
  std::map<std::u16string, std::u16string> option_values;  // item position in decimal -> stored value
  std::u16string auto_enter_create, auto_enter_modify, validation_kind, validation_params, validation_message,
      validation_when;
  int64_t placeholder_shown = 0;  // empty with the serial preview as placeholder
  std::u16string render_type;
  std::u16string display_mode;  // choice: "dropdown", "radio_set", "checkbox_set" or ""
  int64_t tab_index = 0;
  int64_t anchor_left = 1, anchor_top = 1, anchor_right = 0, anchor_bottom = 0;
  int64_t x = 0, y = 0, width = 0, height = 0;
  std::u16string valuelist_id;
  std::vector<int> option_gadgets;
  std::u16string hide_when_text;
  Expression* hide_when = nullptr;
  std::u16string tooltip_template, tooltip_text;
  DbbFormatRuleList format_rules;
  std::u16string on_validate_text;
  Expression* on_validate = nullptr;
  std::u16string on_validate_message;
  std::u16string on_enter, on_enter_js, on_exit, on_exit_js, on_modify, on_modify_js;
  std::shared_ptr<DbbAttachmentRecord> attachment;
  int thumbnail = 0;  // image number, 0 none
  int64_t attachment_status = 1;
  std::u16string attachment_notice;
  std::u16string playback_error;
  bool filter_installed = false;  // its gadget event filter is in place
  // Expression problems already logged since the form was built: each distinct message of a
  // widget is written once per build, not once per record. Checks that only read the field log too.
  mutable DbbLogOnce logged;
};

struct DbbFormStatic {
  int gadget = -1;
  std::u16string type;  // button, static_text, static_line, static_rect, tab_control
  std::u16string template_text;
  std::u16string hide_when_text;
  Expression* hide_when = nullptr;
  std::u16string tooltip_template, tooltip_text;
  DbbFormatRuleList format_rules;
  std::u16string action_tree, action_tree_js;
  std::u16string on_enter, on_enter_js, on_exit, on_exit_js, on_modify, on_modify_js;
  DbbLogOnce logged;  // as a field's
};

struct DbbFormPortal {
  int container = -1;
  int list_gadget = -1;  // the grid canvas; may be the container
  std::u16string rel_id;
  std::u16string related_table, foreign_key_column, parent_key_column;
  DbbTableSource* source = nullptr;
  DbbGridContext* grid = nullptr;
  std::u16string visible_columns;
  int64_t row_height = 24;
  std::u16string sort_column, sort_direction;
  int64_t show_header = 1, allow_add = 0, allow_edit = 0, allow_delete = 0;
  int64_t missing_relationship = 0;
  int64_t x = 0, y = 0, width = 0, height = 0;
};

struct DbbRelatedLink {
  std::u16string table;          // the referencing table
  std::u16string column;         // its foreign-key column
  std::u16string parent_column;  // the referenced column of the form's table
};

struct DbbForm {
  int container = -1;
  int64_t window = 0;
  DbbTableSource* source = nullptr;
  int64_t current_row = 0;
  int64_t current_rowid = 0;
  int record_label = -1;
  int dirty_label = -1;
  int prev_button = -1, next_button = -1, save_button = -1, revert_button = -1;
  int body = -1;
  std::vector<DbbFormField> fields;  // kept between builds; field_count entries are valid
  int64_t field_count = 0;
  int64_t focus_column = -1;
  int64_t dirty = 0;
  std::vector<int64_t> tab_order;
  std::vector<DbbFormStatic> statics;
  int64_t from_layout = 0;
  int64_t canvas_width = 0, canvas_height = 0;
  std::u16string layout_name;
  int font_bold = 0, font_italic = 0, font_bold_italic = 0;
  int64_t trigger_depth = 0;
  std::u16string on_open, on_record_load, on_field_change, on_save, on_delete;
  int related_panel = -1;
  int64_t related_top = 0;
  int related_header = -1, related_title = -1, related_chooser = -1, related_count_label = -1, related_canvas = -1;
  DbbTableSource* related_source = nullptr;
  DbbGridContext* related_grid = nullptr;
  std::vector<DbbRelatedLink> related_links;
  int64_t related_link_index = -1;
  std::u16string primary_key_column = u"id";
  int64_t primary_key_index = 0;
  int64_t focus_in_related = 0;
  std::vector<DbbFormPortal> portals;
  int64_t portal_count = 0;
  int64_t active_portal = -1;
  std::u16string kind = u"form";
  int64_t find_mode = 0;
  int64_t find_request_index = 0;
  int64_t find_from_list = 0;
  // Set by the window showing the form: Enter (perform 1) and Esc (perform 0) in find mode end
  // the find there, so that a find begun from the list returns to it. Null: the form ends it.
  void (*find_end_handler)(DbbForm* form, int perform) = nullptr;
  std::vector<std::map<std::u16string, std::u16string>> find_requests;
  // Set while the form writes into its own controls, so that their change events are not typing.
  int64_t filling = 0;
  // The database's scripts were refused and a click said so once since the form was built.
  int64_t scripts_refused_shown = 0;
};

}  // namespace Dbb
