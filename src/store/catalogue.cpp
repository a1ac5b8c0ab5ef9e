#include "store/catalogue.h"

namespace store {
namespace {

constexpr const char* kCycleComment =
    "周期类型:\n"
    "MONTH: 每月, 如 day=1,hour=2,minute=30 表示每月1日2点30分\n"
    "WEEK: 每周, 如 day=3,hour=2,minute=30 表示每周三2点30分\n"
    "DAY: 每天, 如 hour=2,minute=30 表示每天2点30分\n"
    "N-DAY: 每N天, 如 day=3,hour=2,minute=30 表示每隔3天2小时30分\n"
    "HOUR: 每小时, 如 minute=30 表示每小时的第30分\n"
    "N-HOUR: 每N小时, 如 hour=2,minute=30 表示每隔2小时30分\n"
    "N-MINUTE: 每N分钟, 如 minute=30 表示每隔30分钟\n"
    "N-SECOND: 每N秒, 如 second=30 表示每隔30秒";

constexpr const char* kSshTypeIdListComment =
    "SSH分类ID列表，如果使用分类ID，则该分类下所有机器被选中, 逗号分隔，如：1,2,3";
constexpr const char* kSshIdListComment = "SSH ID列表, 逗号分隔，如：1,2,3";
constexpr const char* kCreateTimeComment = "创建时间, 时间戳";
constexpr const char* kStatusComment = "任务状态, 0:未执行, 1:执行中, 2:执行成功, 3:执行失败";

Column key(std::string name, std::string comment) { return ParseColumn(std::move(name), "int", true, "0", std::move(comment)); }
Column integer(std::string name, std::string comment) { return ParseColumn(std::move(name), "int", false, "0", std::move(comment)); }
Column varchar(std::string name, std::string comment, std::string def = "''") {
  return ParseColumn(std::move(name), "varchar", false, std::move(def), std::move(comment));
}
Column text(std::string name, std::string comment) { return ParseColumn(std::move(name), "text", false, "''", std::move(comment)); }

std::vector<Database> build() {
  Table scriptType{"script_type",
                   {key("type_id", "分类ID"), varchar("type_name", "分类名称"), integer("create_time", kCreateTimeComment)},
                   "脚本分类表",
                   {}};
  Table scripts{"scripts",
                {key("script_id", "脚本ID"), integer("type_id", "分类ID"), varchar("script_name", "脚本名称"),
                 text("content", "脚本内容"), varchar("script_type", "脚本类型, shell, python, bat", "'shell'"),
                 varchar("remark", "备注信息"), integer("create_time", kCreateTimeComment)},
                "脚本表",
                {ParseIndex("type_id_index", "type_id", "INDEX", false, "分类ID索引")}};
  Table scriptTask{"script_task",
                   {key("task_id", "任务ID"),
                    integer("script_id", "脚本ID"),
                    varchar("task_name", "任务名称"),
                    varchar("ssh_type_id_list", kSshTypeIdListComment),
                    varchar("ssh_id_list", kSshIdListComment),
                    varchar("task_type", "任务类型, once:一次性任务, cycle:周期性任务", "'once'"),
                    integer("cycle", kCycleComment),
                    integer("day", "天,cycle=MONTH,WEEK,N-DAY时有意义"),
                    integer("hour", "小时，cycle=MONTH,WEEK,DAY,N-DAY,HOUR,N-HOUR时有意义"),
                    integer("minute", "分钟，cycle!=N-MINUTE时有意义"),
                    integer("second", "秒钟，仅cycle=N-SECOND时有意义"),
                    varchar("remark", "备注信息"),
                    integer("task_status", "任务状态, 0:禁用, 1:启用"),
                    text("task_result", "任务结果"),
                    integer("last_exec_time", "最后执行时间, 时间戳"),
                    integer("next_exec_time", "下次执行时间, 时间戳"),
                    integer("last_auto_exec_time", "上次自动执行时间, 时间戳"),
                    integer("status", "状态, 0:正常, 1:停用"),
                    integer("create_time", kCreateTimeComment)},
                   "脚本任务表",
                   {}};
  Table scriptRecord{"script_record",
                     {key("record_id", "记录ID"), integer("task_id", "任务ID"), integer("script_id", "脚本ID"),
                      varchar("ssh_type_id_list", kSshTypeIdListComment), varchar("ssh_id_list", kSshIdListComment),
                      integer("status", "状态, 0:未执行, 1:执行中, 2:执行成功, 3:执行失败"),
                      integer("executing_count", "正在执行数量"), integer("success_count", "成功数量"),
                      integer("fail_count", "失败数量"), integer("total_count", "总数量"), text("result", "执行结果"),
                      integer("start_time", "开始时间, 时间戳"), integer("end_time", "结束时间, 时间戳"),
                      integer("create_time", kCreateTimeComment)},
                     "脚本执行记录表",
                     {ParseIndex("script_id_index", "script_id", "INDEX", false, "脚本ID索引")}};
  Table execQueue{"exec_queue",
                  {key("queue_id", "队列ID"), integer("record_id", "记录ID"), integer("script_id", "脚本ID"),
                   integer("ssh_id", "SSH ID"), integer("status", kStatusComment), text("result", "任务结果"),
                   integer("start_time", "开始时间, 时间戳"), integer("end_time", "结束时间, 时间戳"),
                   integer("create_time", kCreateTimeComment)},
                  "执行队列表",
                  // SQLite index names are per database, so the first of these clashes
                  // with script_record's and is never created; the upkeep tolerates that.
                  {ParseIndex("script_id_index", "script_id", "INDEX", false, "脚本ID索引"),
                   ParseIndex("ssh_id_index", "ssh_id", "INDEX", false, "SSH ID索引")}};
  Table logs{"logs",
             {key("log_id", "日志ID"), varchar("log_type", "日志类型"), text("log_content", "日志内容"),
              integer("log_time", "日志时间, 时间戳")},
             "日志表",
             {}};
  return {
      Database{"batch", {scriptType, scripts, scriptTask, scriptRecord, execQueue}, "命令群发数据库"},
      Database{"logs", {logs}, "日志数据库"},
  };
}

}  // namespace

Column ParseColumn(std::string name, std::string type, bool primaryKey, std::string defaultValue, std::string comment) {
  return Column{std::move(name), std::move(type), primaryKey, std::move(defaultValue), std::move(comment)};
}

Index ParseIndex(std::string name, std::string_view columns, std::string type, bool unique, std::string comment) {
  Index index{std::move(name), {}, std::move(type), unique, std::move(comment)};
  for (size_t start = 0;;) {
    size_t comma = columns.find(',', start);
    index.Columns.emplace_back(columns.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return index;
}

const std::vector<Database>& DbList() {
  static const std::vector<Database> list = build();
  return list;
}

core::Json ToJson(const Column& column) {
  return core::Json{{"column_name", column.ColumnName},
                    {"type", column.Type},
                    {"primary_key", column.PrimaryKey},
                    {"default", column.Default},
                    {"comment", column.Comment}};
}

core::Json ToJson(const Index& index) {
  return core::Json{{"index_name", index.IndexName},
                    {"columns", index.Columns},
                    {"index_type", index.IndexType},
                    {"unique", index.Unique},
                    {"comment", index.Comment}};
}

}  // namespace store
