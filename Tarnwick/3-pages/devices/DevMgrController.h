#pragma once
// The commands of the device manager page without its widgets: the two context menus, adding,
// modifying and deleting regions, stream-media servers and devices, the channel groups and
// their members, the channel editor and remote set-up. Each command changes the page's model
// at once and edits the page's own trees where it acts; the trees of other pages follow
// (rebuilt whole after an add or a delete, the item renamed after a modify). Adding and
// deleting a region, a device or a group, and adding to a group, also write their table (one
// transaction). The page routes its buttons and menu entries here.
#include <cstdint>
#include <string>
#include <vector>

#include "devices/DevMgrModel.h"

class CDevice;
class CDevInfo;

// What runs on devices elsewhere in the program and must end before a device is deleted,
// edited or logged out; and the cycles of the channel groups, known by their group's name.
class IDeviceWorkServices {
 public:
  virtual ~IDeviceWorkServices() = default;
  // Open previews of every device.
  virtual int OpenPreviewCount() = 0;
  // Stops and drops every open preview of the device, with its sound and recording.
  virtual void StopDevicePreviews(const std::u16string& deviceGuid) = 0;
  // Stops the cycle of that group and lowers the running count; false when none runs.
  virtual bool StopGroupCycle(const std::u16string& group) = 0;
  // A running cycle of the group follows its new name; false when none runs.
  virtual bool RenameCycle(const std::u16string& from, const std::u16string& to) = 0;
};

// The trees the commands change: the page's own device and group trees, edited item by item,
// and the trees of other pages registered with the page, which mirror them.
class IDevMgrTrees {
 public:
  virtual ~IDevMgrTrees() = default;
  // The node's item under the item of `region` (at the root when null), sorted among its
  // siblings; a device's channel items under it. A region's insert expands the root item.
  virtual void InsertDeviceTreeItem(DeviceTreeNode* node, const DeviceTreeNode* region) = 0;
  // The node's item with everything under it.
  virtual void DeleteDeviceTreeItem(const DeviceTreeNode* node) = 0;
  virtual void SetDeviceItemText(const DeviceTreeNode* node, const std::u16string& text) = 0;
  // A device's channel items made anew, 1 to its channel count.
  virtual void RebuildChannelItems(const DeviceTreeNode* node) = 0;
  // Every registered device tree rebuilt from the nodes; then the live page is told.
  virtual void RefreshRegisteredDeviceTrees() = 0;
  // After a modify: the node's item in every registered device tree takes the node's name; a
  // device's channel items there are made anew.
  virtual void UpdateRegisteredTrees(const DeviceTreeNode* node) = 0;
  // A group's item at the root (`group` null) or a member's under its group, sorted.
  virtual void InsertGroupTreeItem(GroupTreeNode* node, const GroupTreeNode* group) = 0;
  // A group's item with its members' items, or a member's item.
  virtual void DeleteGroupTreeItem(const GroupTreeNode* node) = 0;
  virtual void SetGroupItemText(const GroupTreeNode* node, const std::u16string& text) = 0;
  virtual void ExpandGroupItem(const GroupTreeNode* group) = 0;
  // The group whose item is just above (-1) or just below (+1) the group's at the root of the
  // page's group tree; null at either end.
  virtual GroupTreeNode* NeighbourGroup(const GroupTreeNode* group, int direction) const = 0;
  virtual void RefreshRegisteredGroupTrees() = 0;
};

// What the commands ask of the page: its dialogs (each true on OK, with the record edited in
// place) and the confirmation box.
class IDevMgrPageUi {
 public:
  virtual ~IDevMgrPageUi() = default;
  virtual bool EditRegion(CRegionInfo& region, bool add, const std::u16string& parentName) = 0;
  virtual bool EditServer(CDevInfo& info, bool add, const std::u16string& regionName) = 0;
  virtual bool EditDevice(CDevInfo& info, bool add, const std::u16string& regionName) = 0;
  virtual bool EditGroup(CGroupInfo& group, bool add) = 0;
  virtual bool EditChannel(CDevice& device, int channel) = 0;
  virtual bool Confirm(const std::u16string& text) = 0;
  // The device's configuration window, run until it closes: 0, or the notice that tells why
  // the device could not be set up.
  virtual uint32_t OpenRemoteSetup(CDevice& device) = 0;
};

// The selected item of the device tree: its node (for a channel item, its device's node) and,
// for a channel item, the channel number.
struct DeviceSelection {
  DeviceTreeNode* node = nullptr;
  int channel = 0;
  bool IsChannel() const { return node && channel > 0; }
  int Type() const { return node && !IsChannel() ? node->type : -1; }
};

// One entry of a context menu: command 0 is a separator.
struct MenuEntry {
  int command = 0;
  uint32_t text = 0;
  bool enabled = true;
  bool operator==(const MenuEntry&) const = default;
};

class CDevMgrController {
 public:
  static constexpr int kMaxDevices = 32;
  enum Command {
    // Device-tree menu 151 and the page's buttons.
    ID_ADD_REGION = 32800, ID_DELETE_REGION = 32802, ID_MODIFY_REGION = 32804,
    ID_ADD_SERVER = 32806, ID_DELETE_SERVER = 32808, ID_MODIFY_SERVER = 32810,
    ID_ADD_DEVICE = 32812, ID_DELETE_DEVICE = 32813, ID_MODIFY = 32814, ID_MODIFY_CHANNEL = 32835,
    ID_REMOTE_SETUP = 1224,
    // Group-tree menu 153.
    ID_ADD_GROUP = 32819, ID_DELETE_GROUP = 32821, ID_MODIFY_GROUP = 32825,
    // Buttons of the page.
    IDC_ADD_REGION = 1112, IDC_DELETE_REGION = 1118, IDC_ADD_SERVER = 1162, IDC_DELETE_SERVER = 1168,
    IDC_ADD_DEVICE = 1150, IDC_DELETE_DEVICE = 1156, IDC_MODIFY = 1131, IDC_ADD_GROUP = 1122,
    IDC_DELETE_GROUP = 1126, IDC_MODIFY_GROUP = 1134, IDC_TO_GROUP = 1952, IDC_FROM_GROUP = 5553,
    IDC_MOVE_UP = 1949, IDC_MOVE_DOWN = 1950, IDC_REMOTE_SETUP = 1951
  };
  static constexpr int kRightRemoteSetup = 32;

  CDevMgrController(CDevMgrModel& model, IDevMgrPageUi& ui, IDevMgrTrees& trees, IDeviceWorkServices& work);

  std::vector<MenuEntry> DeviceMenu(const DeviceSelection& selected) const;
  // Empty for a member: a member opens no menu.
  std::vector<MenuEntry> GroupMenu(const GroupTreeNode* selected) const;

  // A menu entry or button of the page; false for an id that is none of its commands.
  bool OnCommand(int id, const DeviceSelection& device, GroupTreeNode* group);

  void AddRegion(const DeviceSelection& s);
  void DeleteRegion(const DeviceSelection& s);
  void AddServer(const DeviceSelection& s);
  void DeleteServer(const DeviceSelection& s);
  void AddDevice(const DeviceSelection& s);
  void DeleteDevice(const DeviceSelection& s);
  void Modify(const DeviceSelection& s);
  void ModifyChannel(const DeviceSelection& s);
  void OnRemoteSetup(const DeviceSelection& s);

  void AddGroup();
  void DeleteGroup(GroupTreeNode* selected);
  void RenameGroup(GroupTreeNode* selected);
  void AddToGroup(const DeviceSelection& device, GroupTreeNode* selected);
  void RemoveFromGroup(GroupTreeNode* selected);
  // direction -1: into the group above; +1: into the group below.
  void MoveMember(GroupTreeNode* selected, int direction);

  // The region a new region, server or device goes under: with nothing selected the root
  // region, a selected region itself, a server's or device's region, a channel's device's
  // region; null when there is no region.
  DeviceTreeNode* GetTargetRegionItem(const DeviceSelection& s) const;
  // The group a member goes into: a selected group, a selected member's group; null (the
  // root) with nothing selected.
  GroupTreeNode* GetTargetGroupItem(GroupTreeNode* selected) const;

 private:
  // Takes a region, server or device out of the page: its item, its node and what hangs on it
  // (a device's group members, its previews and the cycles of its groups, the device itself);
  // then the other pages' trees follow.
  void DeleteTreeNode(DeviceTreeNode* node);
  // A member out of the page's group tree and the group node list, with its record.
  void RemoveGroupMember(GroupTreeNode* member);
  // Stops the cycle running through the group of that name, if one does.
  void StopGroupCycle(const std::u16string& group);
  // Ends what runs on the device: its previews with their recordings, then the cycles of
  // every group that holds one of its channels.
  void StopDeviceWork(CDevice* device);
  void StopCyclesOfDevice(const CDevice* device);
  // The device lets its channels and its login go: its next login uses its record as it is.
  static void LetGo(CDevice* device);
  bool ConfirmDelete(const std::u16string& item, const char16_t* format);
  void AddDeviceEntry(const DeviceSelection& s, int nodeType);
  void ModifyRegion(DeviceTreeNode* node);
  void ModifyDeviceEntry(DeviceTreeNode* node);
  // Adds a member for the channel to the group, with its item, unless the channel is in a
  // group already.
  bool AddMember(CDevice* device, int channel, GroupTreeNode* group);

  // The tables a command writes at once; every other change waits in memory for its
  // table's next write, at the latest the page's end.
  enum Table : unsigned { kDevices = 1, kRegions = 2, kGroups = 4 };
  // Writes the tables; one the database refuses keeps the change in memory for its next
  // write, and the user is told.
  void Write(unsigned tables);

  CDevMgrModel& model_;
  IDevMgrPageUi& ui_;
  IDevMgrTrees& trees_;
  IDeviceWorkServices& work_;
};
