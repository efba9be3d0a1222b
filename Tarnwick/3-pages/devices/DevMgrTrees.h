#pragma once
// The device manager's trees as its commands change them. The page's own device tree and
// group tree are built once and from then on edited item by item where a command acts: an
// item keeps its place, its branch stays open or closed, and the selection stays where it
// was. (The own device tree is built when it is first needed, the page first shown: at
// start-up the page is hidden, and a list of thousands of devices is not laid out for it
// then; until it is built a command has nothing to edit there.) The device and group trees of
// other pages registered with the page mirror its nodes: each is rebuilt whole after a change,
// shown or not, since a page that is not on show still acts on what its tree holds (the live
// page lists an alarm only for a device in its tree).
#include <QPointer>
#include <QTreeWidget>
#include <vector>

#include "devices/DevMgrController.h"
#include "plat/window.h"

class CDevMgrTrees : public IDevMgrTrees {
 public:
  CDevMgrTrees(CDevMgrModel& model, QTreeWidget* deviceTree, QTreeWidget* groupTree);

  // Trees of other pages (a null tree is ignored).
  void RegisterDeviceTree(QTreeWidget* tree);
  void RegisterGroupTree(QTreeWidget* tree);
  // The live page, told of device-tree changes (WM_REFRESH_TREE).
  void SetPreviewWindow(plat::WindowHandle window) { m_previewWindow = window; }

  // A whole tree from the nodes: a device tree (stream-media servers only in the page's own)
  // or a group tree.
  void BuildDeviceTree(QTreeWidget* tree);
  void RebuildGroupTree(QTreeWidget* tree);
  // The page's own device tree built, when it is not yet.
  void FillOwnDeviceTree();
  // The page's end: no tree keeps an item of the nodes about to be freed.
  void ClearAll();

  void InsertDeviceTreeItem(DeviceTreeNode* node, const DeviceTreeNode* region) override;
  void DeleteDeviceTreeItem(const DeviceTreeNode* node) override;
  void SetDeviceItemText(const DeviceTreeNode* node, const std::u16string& text) override;
  void RebuildChannelItems(const DeviceTreeNode* node) override;
  void RefreshRegisteredDeviceTrees() override;
  void UpdateRegisteredTrees(const DeviceTreeNode* node) override;
  void InsertGroupTreeItem(GroupTreeNode* node, const GroupTreeNode* group) override;
  void DeleteGroupTreeItem(const GroupTreeNode* node) override;
  void SetGroupItemText(const GroupTreeNode* node, const std::u16string& text) override;
  void ExpandGroupItem(const GroupTreeNode* group) override;
  GroupTreeNode* NeighbourGroup(const GroupTreeNode* group, int direction) const override;
  void RefreshRegisteredGroupTrees() override;

  // The item of a node in a device tree, depth first from the root items: the first whose
  // node stands for the same object. Null when there is none.
  static QTreeWidgetItem* FindDeviceItem(QTreeWidget* tree, const DeviceTreeNode* node);
  // The item of a group or member node in the page's own group tree; null when none.
  QTreeWidgetItem* FindGroupItem(const GroupTreeNode* node) const;

 private:
  // A device item's channel items made anew.
  void RemakeChannelItems(QTreeWidget* tree, QTreeWidgetItem* device, const DeviceTreeNode* node);
  // The page's own device tree when it is built, to edit in place; null before.
  QTreeWidget* OwnDeviceTree() const { return m_ownBuilt ? m_deviceTree : nullptr; }

  CDevMgrModel& m_model;
  QTreeWidget* m_deviceTree;
  QTreeWidget* m_groupTree;
  std::vector<QPointer<QTreeWidget>> m_deviceTrees;
  std::vector<QPointer<QTreeWidget>> m_groupTrees;
  plat::WindowHandle m_previewWindow = 0;
  bool m_ownBuilt = false;
};
